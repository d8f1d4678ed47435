/*
 * Builds the name shown for a person of the training: the display name alone, or, when another
 * player item in the same handler has a name that is equal after collapsing whitespace and case
 * folding, that name followed by the group and birth year in parentheses. trainingName checks
 * every other item first, and only then calls distinction, which asks the players database for the
 * group and takes a year from the free-text birth date.
 */
#include "personlabels.h"

#include <player.h>
#include <playersdatabase.h>
#include <trainingplayeritem.h>
#include <trainingplayershandler.h>

#include <QRegularExpression>
#include <QStringList>

namespace {

// Typed by hand: "Bauer  Max" and "bauer max" read as the same name on screen.
QString comparable(const Player* pPerson)
{
    return pPerson->displayName().simplified().toCaseFolded();
}

// The date of birth is free text ("12.05.2010", "2010-05-12", "2010"): its
// year where it has one, else the text as typed.
QString birthYear(const QString& sBirthDate)
{
    // The lookarounds keep a four-digit run inside a longer number from matching. "12.05.2010"
    // gives "2010", while "20105" finds nothing and is returned simplified.
    static const QRegularExpression oYear(QStringLiteral("(?<!\\d)(\\d{4})(?!\\d)"));
    const QRegularExpressionMatch oMatch = oYear.match(sBirthDate);
    return oMatch.hasMatch() ? oMatch.captured(1) : sBirthDate.simplified();
}

} // namespace

namespace PersonLabels {

QString distinction(const TrainingPlayerItem* pItem)
{
    QStringList lParts;
    QString sGroup;
    // A group id of 0 is skipped without asking the database. The group is also left out when the
    // lookup fails or gives an empty name.
    if (pItem->groupId() != 0 && PlayersDatabase::instance()->groupName(pItem->groupId(), sGroup) && !sGroup.isEmpty())
        lParts << sGroup;
    const QString sYear = pItem->player() ? birthYear(pItem->player()->sBirthDate) : QString();
    if (!sYear.isEmpty())
        lParts << sYear;
    return lParts.join(QStringLiteral(", "));
}

QString trainingName(const TrainingPlayersHandler* pPlayers, const TrainingPlayerItem* pItem)
{
    const Player* pPerson = pItem ? pItem->player() : nullptr;
    if (!pPerson)
        return QString();
    const QString sName = pPerson->displayName();
    if (!pPlayers)
        return sName;
    const QString sComparable = comparable(pPerson);
    bool bShared = false;
    for (int i = 0; i < pPlayers->playerCount() && !bShared; ++i) {
        const TrainingPlayerItem* pOther = pPlayers->playerItem(i);
        // The item itself is skipped by pointer, so an entry never counts as its own namesake. The
        // loop stops at the first shared name.
        bShared = pOther && pOther != pItem && pOther->player() && comparable(pOther->player()) == sComparable;
    }
    const QString sDistinction = bShared ? distinction(pItem) : QString();
    return sDistinction.isEmpty() ? sName : sName + QStringLiteral(" (") + sDistinction + QLatin1Char(')');
}

} // namespace PersonLabels
