#pragma once

#include "logger.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

// Runs the system log into a file of the current folder while it lives, so a
// test can fail on an error (E) or failure (F) line it did not expect: call
// takeErrors() where errors are expected (it consumes them) and check
// takeErrors().isEmpty() at cleanup. Make it after the work folder and end it
// after every thread that may log has stopped.
class LogGuard
{
public:
    LogGuard()
        : sPath(QDir::current().absoluteFilePath(QStringLiteral("logguard.txt")))
    {
        start();
    }
    ~LogGuard() { delete SysLogger::existing(); }
    LogGuard(const LogGuard&) = delete;
    LogGuard& operator=(const LogGuard&) = delete;

    // The E and F lines written since the last call; the log goes on afresh.
    QStringList takeErrors()
    {
        delete SysLogger::existing(); // writes what is queued
        QFile file(sPath);
        QStringList lines;
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            lines = QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]+")));
        file.close();
        file.remove();
        start();
        return lines.filter(QRegularExpression(QStringLiteral("^\\S+ [EF]: ")));
    }

    // Consumes the E and F lines; true when they are one line per part, in
    // order, each containing its part. pLines gets them for the message.
    bool takeExpected(const QStringList& lParts, QStringList* pLines)
    {
        *pLines = takeErrors();
        if (pLines->size() != lParts.size())
            return false;
        for (int i = 0; i < lParts.size(); ++i)
            if (!pLines->at(i).contains(lParts.at(i)))
                return false;
        return true;
    }

private:
    void start()
    {
        SysLogger* pLogger = SysLogger::instance();
        pLogger->setConsoleOutput(false);
        pLogger->setFile(sPath);
    }

    QString sPath;
};

// Declares the E and F lines a test expects since the last declaration (or the
// guard's start): exactly one per part, in order, each containing its part.
// Fails the test otherwise, showing the lines.
#define QUENDAL_VERIFY_LOGGED(oGuard, ...)                                                                   \
    do {                                                                                                     \
        QStringList lLogged_;                                                                                \
        QVERIFY2((oGuard).takeExpected(QStringList(__VA_ARGS__), &lLogged_),                                 \
                 qPrintable(QStringLiteral("logged:\n") + lLogged_.join(QLatin1Char('\n'))));                \
    } while (false)
