#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// The texts of results that the results table, the leaderboard, the stopwatch
// and the course view share, so that one value reads the same in each.
namespace ResultTexts {

// A value that is missing.
QString notAvailable();
// A time with milliseconds: "3.430 s", "1:02.500 min".
QString timeText(int nMs);
// The clock of the course view ("3.430 s", as timeText) and of the stopwatch
// ("00:03.430"); bTenths, while the run goes on, cuts to whole tenths of a second.
QString courseClockText(int nMs, bool bTenths);
QString stopwatchClockText(int nMs, bool bTenths);
// "%.2f" of a speed without its sign, and the same with the speed unit.
QString speedValue(double fSpeed);
QString speedText(double fSpeed);
// "Tempo: %.1f" with the speed unit.
QString tempoText(double fTempo);

// The course view and the stopwatch each keep their own spacing: "Run#:  1" and
// "Lap:  2/3" (two blanks) on the course view, "Run#: 1" and "Lap: 2/3" on the
// stopwatch. Both are the program's texts as they have always been shown.
QString courseRunText(int nRun);
QString courseLapText(int nLap, int nLaps);
QString stopwatchRunText(int nRun);
QString stopwatchLapText(int nLap, int nLaps);

// One text per split value, in order: a time of 0, or a speed not above 0, is
// missing. bUnit adds the speed unit to each speed.
QStringList splitTimeTexts(const QList<int>& lTimes);
QStringList splitSpeedTexts(const QList<float>& lSpeeds, bool bUnit);

// A time that a late station report may still change: the colour it is drawn
// in (with italics) in the results table and the course view, and what its
// tooltip says.
QColor provisionalColor();
QString provisionalTip();

} // namespace ResultTexts
