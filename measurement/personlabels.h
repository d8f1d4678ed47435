#pragma once

#include <QString>

class TrainingPlayerItem;
class TrainingPlayersHandler;

// How the views (results table, leaderboard, course view, stopwatch) and the
// administration name a person of the training.
namespace PersonLabels {

// The person's name. When another person of the training has the same name,
// what tells the two apart follows it: the group and the year of birth, each
// when known ("Bauer Max (U16, 2010)"). Otherwise the name alone, as before.
QString trainingName(const TrainingPlayersHandler* pPlayers, const TrainingPlayerItem* pItem);

// What the name is followed by: "U16, 2010", or empty when nothing is known.
QString distinction(const TrainingPlayerItem* pItem);

} // namespace PersonLabels
