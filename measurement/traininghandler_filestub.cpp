// Stands in for the training file's code until it is part of the build (the
// engine fragment adds this file only while trainingfile.cpp does not exist).
#include "traininghandler.h"

#include "logger.h"

int TrainingHandler::makeTrainingFilePath(QString& sPath, QString& sFileName)
{
    sPath.clear();
    sFileName.clear();
    return 2;
}

bool TrainingHandler::saveTraining(QString sPath)
{
    SYSLOG_FUNC('E', "training files are not available in this build: %s", qUtf8Printable(sPath));
    return false;
}

bool TrainingHandler::openTrainingFile(const QString& sFileName)
{
    SYSLOG_FUNC('E', "training files are not available in this build: %s", qUtf8Printable(sFileName));
    return false;
}
