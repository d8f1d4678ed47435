/*
 * Paints the course picture of a training from objects that each draw themselves at a point and
 * return the point where the next object starts. The start, intermediate and finish gates share a
 * base class. That base keeps per-station state taken from station reports: the highlight, link
 * state and battery state, plus the sensor intervals of the current run. It emits onUpdate_signal
 * whenever that state changes what is drawn. Gate and runner pictures are loaded once into
 * function-static caches and shared by all objects.
 */
#include "templateobjects.h"

#include "painterhelpers.h"
#include "run.h"
#include "systempreferencies.h"
#include "trainingrenderer.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace {
const char* const kGateDark = ":/Images/Images/gates_bw.png";
const char* const kGateLit = ":/Images/Images/gates_color.png";
const char* const kRunnerStart = ":/Images/Images/runner_flying_start2.png";
const char* const kRunnerFinish = ":/Images/Images/runner_finish.png";

QFont smallFont()
{
    QFont font(QStringLiteral("Arial"), 10);
    font.setWeight(QFont::Normal);
    return font;
}

QPixmap gatePixmap(bool bLit)
{
    // Scaled once: the view repaints every 100 ms while a run is timed.
    static QHash<bool, QPixmap> cache;
    // At most two entries, lit and dark. A resource that fails to load is cached as a null pixmap
    // and is not retried.
    auto it = cache.constFind(bLit);
    if (it != cache.constEnd())
        return *it;
    QPixmap pixmap(QLatin1String(bLit ? kGateLit : kGateDark));
    if (!pixmap.isNull())
        pixmap = pixmap.scaledToHeight(TemplateObject_Full_Station_Base::GateHeight, Qt::FastTransformation);
    cache.insert(bLit, pixmap);
    return pixmap;
}

const QImage& runnerImage(const QString& sPath, bool bMirrored)
{
    static QHash<QString, QImage> cache;
    // The "|m" suffix lets one path hold both an upright and a mirrored image.
    const QString sKey = sPath + (bMirrored ? QStringLiteral("|m") : QString());
    auto it = cache.find(sKey);
    if (it == cache.end()) {
        QImage image(sPath);
        // Mirrored horizontally only, so the runner faces the other way for backward runs.
        if (bMirrored)
            image = image.mirrored(true, false);
        it = cache.insert(sKey, image);
    }
    return *it;
}
} // namespace

// --- Base -------------------------------------------------------------------

TemplateObject_Base::TemplateObject_Base(TrainingRenderer* pOwner)
    : QObject(nullptr)
    , pRenderer(pOwner)
{
}

TemplateObject_Base::~TemplateObject_Base() = default;

// Do-nothing defaults, so the distance and arrow objects can be connected to the same signals as
// the gates and simply ignore them.
void TemplateObject_Base::onRunTimerTimeout_slot() {}
void TemplateObject_Base::onUpdateRun_slot(Run* const, RunStationEvents* const) {}
void TemplateObject_Base::onIndicateStation_slot(station::TStationID) {}
void TemplateObject_Base::onSetCommunicationState_slot(station::TStationID, station::TStationCommunicationState) {}
void TemplateObject_Base::onSetBatteryState_slot(station::TStationID, station::TStationBatteryState) {}
void TemplateObject_Base::onSetRFCommunicationState_slot(bool) {}

// --- Gate -------------------------------------------------------------------

TemplateObject_Full_Station_Base::TemplateObject_Full_Station_Base(TrainingRenderer* pOwner,
                                                                   station::TStationID nID)
    : TemplateObject_Base(pOwner)
    , oGatePicture(gatePixmap(false))
    , nStationID(nID)
{
    // Single-shot: its timeout turns the highlight off again.
    oLightTimer.setInterval(LightTimeMs);
    oLightTimer.setSingleShot(true);
    connect(&oLightTimer, &QTimer::timeout, this, &TemplateObject_Full_Station_Base::onRunTimerTimeout_slot);
}

TemplateObject_Full_Station_Base::~TemplateObject_Full_Station_Base()
{
    oLightTimer.stop();
}

void TemplateObject_Full_Station_Base::setStationId(station::TStationID nID)
{
    if (nID == nStationID)
        return;
    nStationID = nID;
    updateLabel();
}

// Each lap may be registered once. A second entry for lap 2 returns false and leaves the first
// entry in place, whatever its position or id.
bool TemplateObject_Full_Station_Base::addEntry(int ePosition, station::TStationID nID, int nLap)
{
    for (const TRunGate& entry : qAsConst(lEntries)) {
        if (entry.nLapID == nLap)
            return false;
    }
    lEntries.append(TRunGate(ePosition, nID, nLap));
    return true;
}

void TemplateObject_Full_Station_Base::reset()
{
    // Only the sensor intervals are cleared; callers reset nRunStart and nMarker themselves.
    lIntervals.clear();
}

void TemplateObject_Full_Station_Base::addSensorInterval(quint32 nStart, quint32 nDuration)
{
    // Keeps lIntervals sorted by start time with unique starts. With starts 100 and 300, adding
    // 200 inserts it between them, while adding 300 again only replaces that interval's duration.
    for (int i = 0; i < lIntervals.size(); ++i) {
        if (lIntervals.at(i).StartTime == nStart) {
            lIntervals[i].Duration = nDuration;
            return;
        }
        if (lIntervals.at(i).StartTime > nStart) {
            lIntervals.insert(i, TSensorEvent(nStart, nDuration));
            return;
        }
    }
    lIntervals.append(TSensorEvent(nStart, nDuration));
}

void TemplateObject_Full_Station_Base::setHighlighted(bool bOn)
{
    // A further indication while lit does not restart the timer: the colour
    // stays 1.5 s after the first one.
    if (bOn == bLit)
        return;
    oGatePicture = gatePixmap(bOn);
    // Turning off also stops the timer, so a stale timeout cannot act later.
    if (bOn)
        oLightTimer.start();
    else
        oLightTimer.stop();
    bLit = bOn;
    emit onUpdate_signal();
}

void TemplateObject_Full_Station_Base::onRunTimerTimeout_slot()
{
    setHighlighted(false);
}

void TemplateObject_Full_Station_Base::onIndicateStation_slot(station::TStationID nID)
{
    if (nID == nStationID)
        setHighlighted(true);
}

void TemplateObject_Full_Station_Base::onSetCommunicationState_slot(station::TStationID nID,
                                                                    station::TStationCommunicationState eComState)
{
    if (nID != nStationID)
        return;
    // Receiving and Lost repaint on every report. The other states repaint only when they change.
    if (eComState == station::ComState_Receiving || eComState == station::ComState_Lost) {
        // Every report flips the blink, so a lost station's cross blinks.
        nLinkState = eComState;
        bBlink = !bBlink;
        emit onUpdate_signal();
        return;
    }
    if (nLinkState == eComState)
        return;
    nLinkState = eComState;
    emit onUpdate_signal();
}

void TemplateObject_Full_Station_Base::onSetBatteryState_slot(station::TStationID nID,
                                                              station::TStationBatteryState eState)
{
    if (nID != nStationID)
        return;
    // A report equal to the last one causes no repaint.
    if (eState.nVoltage == sBattery.nVoltage && eState.Charging == sBattery.Charging
        && eState.Formatting == sBattery.Formatting && eState.BatteryLow == sBattery.BatteryLow
        && eState.WrongTemperature == sBattery.WrongTemperature)
        return;
    sBattery = eState;
    // Linear between 3900 and 5100: 4500 gives (4500 - 3900) / 12 = 50%, 5099 gives 99%, and 5100
    // or more gives 100%.
    int nPercent = 100;
    if (eState.nVoltage <= 3900)
        nPercent = 0;
    else if (eState.nVoltage < 5100)
        nPercent = (eState.nVoltage - 3900) / 12;
    sBatteryText = QString::asprintf("BAT: %d%%", nPercent);

    // Every raised flag adds its word; the last one raised gives the colour.
    const struct {
        bool bRaised;
        const char* sWord;
        Qt::GlobalColor eColor;
    } aFlags[] = {
        { eState.BatteryLow != 0, "Battery Low ", Qt::red },
        { eState.Charging != 0, "Charging ", Qt::darkGreen },
        { eState.Formatting != 0, "Formatting ", Qt::blue },
        { eState.WrongTemperature != 0, "Wrong Temperature ", Qt::red },
    };
    // Example: BatteryLow and Charging together give "Battery Low Charging " in dark green. With
    // no flag raised, the text is empty and the colour black.
    sBatteryWarning.clear();
    oBatteryColor = Qt::black;
    for (const auto& flag : aFlags) {
        if (!flag.bRaised)
            continue;
        sBatteryWarning += QLatin1String(flag.sWord);
        oBatteryColor = flag.eColor;
    }
    emit onUpdate_signal();
}

void TemplateObject_Full_Station_Base::onSetRFCommunicationState_slot(bool bReceivingON)
{
    // Only stored; nothing is repainted until the next update from elsewhere.
    bLinkUsable = bReceivingON;
}

void TemplateObject_Full_Station_Base::onUpdateRun_slot(Run* const pRun, RunStationEvents* const)
{
    // A null run clears the trace and forgets the run start, so the next run always starts fresh.
    if (!pRun) {
        reset();
        nRunStart = 0;
        return;
    }
    bool bForward = true;
    // The direction changes only when the run reports one. It mirrors the runner images.
    if (pRun->isForwardDirection(bForward))
        bBackward = !bForward;
    uint nStart = 0;
    // A run without a start time leaves the previous trace as it is.
    if (!pRun->startTime(nStart))
        return;
    // A different start time means another run, so the old intervals are dropped.
    if (nStart != nRunStart) {
        reset();
        nRunStart = nStart;
    }
    // Each matching group clears the trace before adding its events, so the last entry with a
    // start, final-gate or finish group gives the trace and the marker.
    for (const TRunGate& entry : qAsConst(lEntries)) {
        const RunStationEvents* pGroup = pRun->findStationEvents(entry);
        if (!pGroup || !pGroup->holdsGroup())
            continue;
        if (pGroup->ePosition != station::Position_Start && pGroup->ePosition != station::Position_FinalGate
            && pGroup->ePosition != station::Position_Finish)
            continue;
        reset();
        TSensorEvent event;
        for (int i = 0; pGroup->getEvent(i, event); ++i)
            addSensorInterval(event.StartTime, event.Duration);
        nMarker = pGroup->nTimeStamp;
    }
}

void TemplateObject_Full_Station_Base::paintSensorTrace(QPainter* painter, int x, int y) const
{
    // The frame is drawn first, so an empty trace still shows its box.
    const int w = TraceWidth;
    const int h = TraceHeight;
    painter->save();
    painter->setClipRect(x, y, w, h);
    drawLine(painter, x, y, x + w, y, Qt::lightGray, 2);
    drawLine(painter, x, y, x, y + h, Qt::lightGray, 2);
    drawLine(painter, x + w, y, x + w, y + h, Qt::lightGray, 2);
    drawLine(painter, x, y + h, x + w, y + h, Qt::lightGray, 2);
    if (lIntervals.isEmpty()) {
        painter->restore();
        return;
    }

    QPen pen(Qt::darkGray);
    pen.setCosmetic(true);
    pen.setWidth(0);
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);

    // Signed 64 bits throughout: from a hand-edited file the marker may lie
    // before the first covering and coverings may overlap.
    const qint64 nFirst = lIntervals.first().StartTime;
    // One pixel stands for 3 time units, measured from the first interval's start.
    const qint64 nBase = nFirst / 3;
    const int yb = y + h - 20;
    const qint64 nMarkerOffset = (qint64(nMarker) - nFirst) / 3;
    qint64 nOffset = 0;
    qint64 nShift = 0;
    qint64 nCursor = x;
    // Without a marker, or with one in the first half of the box, a 10 px lead-in is drawn first.
    // Otherwise everything is shifted so the marker sits in the middle. Example with w 200: a
    // marker 900 after the first start gives an offset of 300 and a shift of 200, so it is drawn
    // at x + 100.
    if (nMarker == 0 || nMarkerOffset < w / 2) {
        painter->drawLine(x, yb, x + 10, yb);
        nOffset = 10;
        nCursor = x + 10;
    } else {
        nShift = nMarkerOffset - w / 2;
    }
    for (int i = 0; i < lIntervals.size(); ++i) {
        const qint64 s = lIntervals.at(i).StartTime;
        const qint64 d = lIntervals.at(i).Duration;
        const qint64 xi = x + s / 3 - nBase + nOffset - nShift;
        if (i > 0) {
            // The number below the baseline is the time from the end of the previous interval to
            // this start; it is negative when the intervals overlap.
            const qint64 nGap = s - qint64(lIntervals.at(i - 1).StartTime) - qint64(lIntervals.at(i - 1).Duration);
            painter->drawLine(QLineF(nCursor, yb, xi, yb));
            painter->drawText(QPointF(nCursor, y + h - 8), QString::number(nGap));
        }
        // Each interval is drawn as a raised pulse from the baseline to y + 20, with its duration
        // written above.
        painter->drawLine(QLineF(xi, yb, xi, y + 20));
        painter->drawText(QPointF(xi, y + 18), QString::number(d));
        painter->drawLine(QLineF(xi, y + 20, xi + d / 3, y + 20));
        painter->drawLine(QLineF(xi + d / 3, y + 20, xi + d / 3, yb));
        nCursor = xi + d / 3;
    }
    // The baseline runs on past the last pulse and is cut off by the clip rectangle.
    painter->drawLine(QLineF(nCursor, yb, nCursor + 1000, yb));
    if (nMarker != 0) {
        QPen red(Qt::red);
        red.setWidth(2);
        painter->setPen(red);
        const qint64 xm = x + qint64(nMarker) / 3 - nBase + nOffset - nShift;
        painter->drawLine(QLineF(xm, y + 21, xm, y + h - 21));
    }
    painter->restore();
}

void TemplateObject_Full_Station_Base::paintStatus(QPainter* painter, int cx, int cy) const
{
    // With RF reception off, no link or battery marks are drawn.
    if (!bLinkUsable)
        return;
    if (nLinkState == station::ComState_Receiving) {
        const QFont font = smallFont();
        if (!sBatteryWarning.isEmpty())
            drawTextLeftAligned(painter, font, sBatteryWarning, cx + 20, cy + 30, oBatteryColor);
        if (!sBatteryText.isEmpty())
            drawTextLeftAligned(painter, font, sBatteryText, cx + 20, cy + 45, Qt::black);
        drawLine(painter, cx - 25, cy - 52, cx - 15, cy - 40, Qt::darkGreen, 4);
        drawLine(painter, cx - 25, cy - 52, cx - 15, cy - 65, Qt::darkGreen, 4);
        drawLine(painter, cx + 25, cy - 52, cx + 15, cy - 40, Qt::darkGreen, 4);
        drawLine(painter, cx + 25, cy - 52, cx + 15, cy - 65, Qt::darkGreen, 4);
    } else if (nLinkState == station::ComState_Lost && bBlink) {
        drawLine(painter, cx - 15, cy - 65, cx + 15, cy - 40, Qt::red, 4);
        drawLine(painter, cx - 15, cy - 40, cx + 15, cy - 65, Qt::red, 4);
    }
}

int TemplateObject_Full_Station_Base::paintRunner(QPainter* painter, const QString& sPath, int cx, int cy) const
{
    // The width drawImageCentered returns becomes the advance that the normal start and finish
    // gates report.
    return drawImageCentered(painter, runnerImage(sPath, bBackward), cx, cy, RunnerHeight);
}

// --- Start gate ---------------------------------------------------------------

TemplateObject_Full_StartGate::TemplateObject_Full_StartGate(TrainingRenderer* pOwner, Training::TStartType eStart,
                                                             Training::TRunType eRun, station::TStationID nID,
                                                             bool bLapCourse)
    : TemplateObject_Full_Station_Base(pOwner, nID)
    , bLap(bLapCourse)
    , eStartType(eStart)
    , eRunType(eRun)
{
    updateLabel();
}

void TemplateObject_Full_StartGate::updateLabel()
{
    // Lap courses start and finish at the same gate, so its caption names both.
    sCaption = (bLap ? QStringLiteral("Start/Finish (") : QStringLiteral("Start (")) + QString::number(nStationID)
               + QLatin1Char(')');
}

QPoint TemplateObject_Full_StartGate::paint(QPainter* painter, int x, int y)
{
    QPoint next(x + 45, y);
    if (eStartType == Training::StartType_Flying) {
        // Backward runs place the gate further right, with the runner to its right and the arrow
        // pointing left. Forward runs put the runner left of the gate and the arrow pointing
        // right.
        const int d = bBackward ? x + 30 : x + 15;
        drawPixmapCentered(painter, oGatePicture, d + 5, y);
        if (bBackward) {
            drawTextAt(painter, sCaption, d - 15, y - 73, Qt::black);
            paintRunner(painter, QLatin1String(kRunnerStart), d + 60, y);
            drawLine(painter, d + 30, y, d - 15, y, Qt::darkGreen, 2);
            drawLine(painter, d - 20, y, d - 13, y - 2, Qt::darkGreen, 2);
            drawLine(painter, d - 20, y, d - 13, y + 2, Qt::darkGreen, 2);
        } else {
            // The longer lap caption is moved 30 px further left.
            drawTextAt(painter, sCaption, bLap ? d - 45 : d - 15, y - 73, Qt::black);
            paintRunner(painter, QLatin1String(kRunnerStart), d - 50, y);
            drawLine(painter, d - 30, y, d + 15, y, Qt::darkGreen, 2);
            drawLine(painter, d + 20, y, d + 13, y - 2, Qt::darkGreen, 2);
            drawLine(painter, d + 20, y, d + 13, y + 2, Qt::darkGreen, 2);
        }
        paintStatus(painter, d + 5, y);
    } else {
        drawPixmapCentered(painter, oGatePicture, x + 20, y);
        drawTextAt(painter, sCaption, x - 10, y - 73, Qt::black);
        paintStatus(painter, x + 20, y);
        // A normal start draws the runner on the gate, and the runner's width sets the next
        // position.
        next = QPoint(x + paintRunner(painter, QLatin1String(kRunnerStart), x + 20, y), y);
    }
    // Lap courses put the trace under the start gate; other courses put it 20 px from the left
    // edge.
    if (eRunType == Training::RunType_Lap)
        paintSensorTrace(painter, x - 80, y + 75);
    else
        paintSensorTrace(painter, 20, y + 75);
    return next;
}

// --- Finish gate --------------------------------------------------------------

TemplateObject_Full_FinishGate::TemplateObject_Full_FinishGate(TrainingRenderer* pOwner, Training::TRunType eRun,
                                                               station::TStationID nID)
    : TemplateObject_Full_Station_Base(pOwner, nID)
    , eRunType(eRun)
{
    updateLabel();
}

void TemplateObject_Full_FinishGate::updateLabel()
{
    sCaption = QStringLiteral("Finish (") + QString::number(nStationID) + QLatin1Char(')');
}

QPoint TemplateObject_Full_FinishGate::paint(QPainter* painter, int x, int y)
{
    drawPixmapCentered(painter, oGatePicture, x + 30, y);
    drawTextAt(painter, sCaption, x + 8, y - 73, Qt::black);
    // The finish trace sits 220 px in from the canvas's right edge. Without a renderer it lands at
    // -220, outside the canvas.
    const int nViewWidth = renderer() ? renderer()->canvasWidth() : 0;
    paintSensorTrace(painter, nViewWidth - 220, y + 75);
    const int nRunnerWidth = paintRunner(painter, QLatin1String(kRunnerFinish), x + 30, y);
    paintStatus(painter, x + 30, y);
    return QPoint(x + nRunnerWidth, y);
}

// --- Intermediate gate --------------------------------------------------------

TemplateObject_Full_SimpleGate::TemplateObject_Full_SimpleGate(TrainingRenderer* pOwner, station::TStationID nID)
    : TemplateObject_Full_Station_Base(pOwner, nID)
{
}

QPoint TemplateObject_Full_SimpleGate::paint(QPainter* painter, int x, int y)
{
    // Intermediate gates are labelled with the bare station id.
    drawTextAt(painter, QString::number(nStationID), x + 5, y - 73, Qt::black);
    drawPixmapCentered(painter, oGatePicture, x + 7, y);
    paintStatus(painter, x + 7, y);
    // The advance is the gate picture's width.
    return QPoint(x + oGatePicture.width(), y);
}

// --- Distance ---------------------------------------------------------------

TemplateObject_Full_SimpleDistance::TemplateObject_Full_SimpleDistance(TrainingRenderer* pOwner, int nMeters,
                                                                       bool bTicks)
    : TemplateObject_Base(pOwner)
    , nDistance(nMeters)
    , bEndTicks(bTicks)
{
}

QString TemplateObject_Full_SimpleDistance::text() const
{
    // A distance of zero or less shows "-" instead of a number.
    if (nDistance <= 0)
        return QStringLiteral("-");
    return QString::asprintf("%d %s", nDistance, qPrintable(SystemPreferencies::instance()->distanceUnitText()));
}

QPoint TemplateObject_Full_SimpleDistance::paint(QPainter* painter, int x, int y)
{
    const int x0 = x + 5;
    // An nLength of 0 means the default 120 px line.
    const int len = nLength != 0 ? nLength : 120;
    drawLine(painter, x0, y, x0 + len, y, Qt::black, 2);
    if (bEndTicks) {
        drawLine(painter, x0, y - 2, x0, y + 2, Qt::black, 2);
        drawLine(painter, x0 + len, y - 2, x0 + len, y + 2, Qt::black, 2);
    }
    const QFont font = smallFont();
    // Any other alignment value draws the line without text.
    switch (eTextAlignment) {
    case AlignLeft: drawTextLeftAligned(painter, font, text(), x + 15, y - 15, Qt::black); break;
    case AlignRight: drawTextRightAligned(painter, font, text(), x0 + len - 10, y - 15, Qt::black); break;
    case AlignCentre: drawTextCentered(painter, font, text(), x0 + len / 2, y - 15, Qt::black); break;
    default: break;
    }
    // The advance covers the line plus 5 px on each side: 120 + 10 for the default length.
    return QPoint(x + len + 10, y);
}

// --- Arrow ------------------------------------------------------------------

TemplateObject_RunningArrow::TemplateObject_RunningArrow(TrainingRenderer* pOwner)
    : TemplateObject_Base(pOwner)
{
}

QPoint TemplateObject_RunningArrow::paint(QPainter* painter, int x, int y)
{
    // Kind 1 draws a single-headed arrow and kind 2 a double-headed one; any other value draws
    // nothing. Either way the arrow does not move the next position.
    if (nKind != 1 && nKind != 2)
        return QPoint(x, y);
    const int w = nWidth;
    painter->save();
    painter->setClipRect(x, y, w, 60);
    auto line = [&](int x1, int y1, int x2, int y2) { drawLine(painter, x + x1, y + y1, x + x2, y + y2, Qt::darkGray, 2); };
    // A double-headed arrow leaves its first 35 px for the left head.
    const int nShaftStart = nKind == 2 ? 35 : 0;
    line(nShaftStart, 40, w - 35, 40);
    line(nShaftStart, 30, w - 35, 30);
    if (nKind == 2) {
        line(35, 50, 0, 35);
        line(35, 20, 0, 35);
        line(35, 50, 35, 40);
        line(35, 20, 35, 30);
    }
    // The right head's tip is at (w, 35), between the two shaft lines at 30 and 40.
    line(w - 35, 50, w, 35);
    line(w - 35, 20, w, 35);
    line(w - 35, 50, w - 35, 40);
    line(w - 35, 20, w - 35, 30);
    painter->restore();
    return QPoint(x, y);
}
