#pragma once

// The runs a saved training file holds for one person, read back the way OPEN
// reads a person, for tests that check what a save wrote. Header-only, like
// servicesfixture.h: only tests that link the measurement layer include it.

#include <resultcodes.h>
#include <run.h>
#include <trainingplayeritem.h>
#include <xmlfile.h>

#include <QDomDocument>
#include <QList>
#include <QString>

namespace storedruns {

// The durations of the runs the file stores for the first "Player" element
// isPerson accepts (-3 for a run without a time; -1, -2, -4: no file, an
// unreadable person, no person).
template <typename IsPerson>
QList<int> durations(const QString& sPath, IsPerson isPerson)
{
    QDomDocument oDoc;
    if (!XmlFile::read(sPath, oDoc))
        return {-1};
    const QDomElement oPlayers = oDoc.documentElement().firstChildElement(QStringLiteral("Players"));
    for (QDomElement oPlayer = oPlayers.firstChildElement(QStringLiteral("Player")); !oPlayer.isNull();
         oPlayer = oPlayer.nextSiblingElement(QStringLiteral("Player"))) {
        if (!isPerson(oPlayer))
            continue;
        TrainingPlayerItem oProbe(nullptr, nullptr, 0);
        if (oProbe.readXml(&oPlayer) != Status::Success)
            return {-2};
        QList<int> lDurations;
        for (int i = 0; i < oProbe.runCount(); ++i)
            lDurations << (oProbe.run(i)->isFinished() ? oProbe.runDuration(i) : -3);
        return lDurations;
    }
    return {-4};
}

} // namespace storedruns
