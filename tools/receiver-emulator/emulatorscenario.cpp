/*
 * Reads a line-based scenario of timed receiver events and plays it on a ReceiverEmulator. load
 * reads a file and passes its text to parse, which takes all lines or none: at the first bad line
 * it reports "line N: ..." and keeps the events it had before. play walks the parsed events in
 * order: passages go to the emulator at once as covered spans, while tag reads, lost or delayed
 * stations and the hang-up are fired by single-shot timers counted from the call to play.
 */
#include "emulatorscenario.h"

#include "receiveremulator.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimer>

namespace {
// Writes the message only when the caller asked for one, and always returns false, so parse can
// simply return its result.
bool fail(QString* pError, int nLine, const QString& sWhat)
{
    if (pError)
        *pError = QStringLiteral("line %1: %2").arg(nLine).arg(sWhat);
    return false;
}

// Accepts 0 to 254 only: "255" or "x" return false and leave nOut unchanged.
bool toStation(const QString& s, quint8& nOut)
{
    bool ok = false;
    const uint v = s.toUInt(&ok);
    if (!ok || v > 254)
        return false;
    nOut = quint8(v);
    return true;
}
}

bool EmulatorScenario::load(const QString& sPath, QString* pError)
{
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (pError)
            *pError = QStringLiteral("cannot open %1: %2").arg(sPath, file.errorString());
        return false;
    }
    return parse(QString::fromUtf8(file.readAll()), pError);
}

// A "#" starts a comment and blank lines are skipped; a time beginning with "+" counts from the
// previous event, so "500 pass ..." followed by "+200 rfid ..." places the second event at 700 ms.
bool EmulatorScenario::parse(const QString& sText, QString* pError)
{
    QList<TScenarioEvent> lParsed;
    qint64 nPrevious = 0;
    const QStringList lines = sText.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int nLine = i + 1;
        QString line = lines.at(i);
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words.size() < 2)
            return fail(pError, nLine, QStringLiteral("expected <time> <event>"));

        TScenarioEvent ev;
        ev.nLine = nLine;
        QString timeText = words.at(0);
        const bool bRelative = timeText.startsWith(QLatin1Char('+'));
        if (bRelative)
            timeText.remove(0, 1);
        bool ok = false;
        const qint64 t = timeText.toLongLong(&ok);
        // Rejects a negative time such as "+-5" as well as text that is not a number.
        if (!ok || t < 0)
            return fail(pError, nLine, QStringLiteral("bad time \"%1\"").arg(words.at(0)));
        ev.nTimeMs = bRelative ? nPrevious + t : t;
        nPrevious = ev.nTimeMs;

        const QString kind = words.at(1).toLower();
        if (kind == QLatin1String("pass")) {
            ev.eKind = TScenarioEvent::Pass;
            if (words.size() < 4 || !toStation(words.at(2), ev.nStationID))
                return fail(pError, nLine, QStringLiteral("expected pass <station> <covered ms> ..."));
            // The spans alternate covered, free, covered and so on, so their count must be odd and
            // the last span covered, as in "pass 3 40 100 40".
            if ((words.size() - 3) % 2 == 0)
                return fail(pError, nLine, QStringLiteral("a passage ends with a covered span"));
            for (int w = 3; w < words.size(); ++w) {
                const uint span = words.at(w).toUInt(&ok);
                if (!ok || span == 0)
                    return fail(pError, nLine, QStringLiteral("bad span \"%1\"").arg(words.at(w)));
                ev.lSpans.append(span);
            }
        } else if (kind == QLatin1String("rfid")) {
            ev.eKind = TScenarioEvent::RFID;
            if (words.size() != 4 || !toStation(words.at(2), ev.nStationID) || words.at(3).size() != 10)
                return fail(pError, nLine, QStringLiteral("expected rfid <station> <10 hex digits>"));
            const quint64 tag = words.at(3).toULongLong(&ok, 16);
            if (!ok)
                return fail(pError, nLine, QStringLiteral("bad tag \"%1\"").arg(words.at(3)));
            // The ten hex digits are kept shifted up by one byte, so the lowest byte of the stored
            // code is zero.
            ev.nRFIDCode = tag << 8;
        } else if (kind == QLatin1String("lost") || kind == QLatin1String("delay")) {
            ev.eKind = kind == QLatin1String("lost") ? TScenarioEvent::Lost : TScenarioEvent::Delay;
            if (words.size() != 4 || !toStation(words.at(2), ev.nStationID))
                return fail(pError, nLine, QStringLiteral("expected %1 <station> <ms>").arg(kind));
            ev.nDurationMs = words.at(3).toInt(&ok);
            if (!ok || ev.nDurationMs <= 0)
                return fail(pError, nLine, QStringLiteral("bad duration \"%1\"").arg(words.at(3)));
        } else if (kind == QLatin1String("hangup")) {
            ev.eKind = TScenarioEvent::HangUp;
            if (words.size() != 2)
                return fail(pError, nLine, QStringLiteral("hangup takes no arguments"));
        } else {
            return fail(pError, nLine, QStringLiteral("unknown event \"%1\"").arg(words.at(1)));
        }
        lParsed.append(ev);
    }
    // The events are replaced only once the whole text has parsed, so a failed parse leaves the
    // earlier scenario intact.
    lEvents = lParsed;
    return true;
}

// Turns the even-indexed spans into coverings on the master clock; with a start of 1000, an event
// time of 500 and spans 40 100 40, it yields 40 at 1500 and 40 at 1640.
QVector<TEmuCovering> TScenarioEvent::coverings(quint32 nStartMasterTime) const
{
    QVector<TEmuCovering> lCoverings;
    quint32 t = nStartMasterTime + quint32(nTimeMs);
    for (int i = 0; i < lSpans.size(); ++i) {
        if (i % 2 == 0)
            lCoverings.append(TEmuCovering { t, lSpans.at(i) });
        t += lSpans.at(i);
    }
    return lCoverings;
}

void EmulatorScenario::play(ReceiverEmulator* pEmulator, quint32 nStartMasterTime) const
{
    // Precise timers: a coarse one may fire 5 % early or late, 1.5 s on an event
    // 30 s in, and a tag read or a held-back station must come when the scenario says.
    for (const TScenarioEvent& ev : lEvents) {
        // The event's moment on the master clock; the ends of muted periods are counted from it,
        // while the timers below count from now.
        const quint32 nAt = nStartMasterTime + quint32(ev.nTimeMs);
        switch (ev.eKind) {
        case TScenarioEvent::Pass: {
            // Reported by the station once the passage is over.
            if (!pEmulator->addPassage(ev.nStationID, ev.coverings(nStartMasterTime)))
                emit pEmulator->logLine(QStringLiteral("line %1: station %2 is not positioned")
                                            .arg(ev.nLine).arg(ev.nStationID));
            break;
        }
        case TScenarioEvent::RFID: {
            const quint8 id = ev.nStationID;
            const quint64 code = ev.nRFIDCode;
            // Values are captured by copy, and pEmulator as the timer's context drops the call if
            // the emulator is destroyed first; the station is looked up when the timer fires, and
            // a missing station leaves nothing to do.
            QTimer::singleShot(int(ev.nTimeMs), Qt::PreciseTimer, pEmulator, [pEmulator, id, code]() {
                if (StationReportBuilder* s = pEmulator->station(id))
                    s->setRFIDRead(code);
            });
            break;
        }
        case TScenarioEvent::Lost: {
            const quint8 id = ev.nStationID;
            const quint32 until = nAt + quint32(ev.nDurationMs);
            QTimer::singleShot(int(ev.nTimeMs), Qt::PreciseTimer, pEmulator, [pEmulator, id, until]() {
                pEmulator->muteStation(id, until);
                // A lost station is muted and also reported as not responding, while a delayed one
                // below is only muted until its end.
                pEmulator->sendNotResponding(id);
            });
            break;
        }
        case TScenarioEvent::Delay: {
            const quint8 id = ev.nStationID;
            const quint32 until = nAt + quint32(ev.nDurationMs);
            QTimer::singleShot(int(ev.nTimeMs), Qt::PreciseTimer, pEmulator, [pEmulator, id, until]() { pEmulator->muteStation(id, until); });
            break;
        }
        case TScenarioEvent::HangUp:
            QTimer::singleShot(int(ev.nTimeMs), Qt::PreciseTimer, pEmulator, &ReceiverEmulator::hangUp);
            break;
        }
    }
}
