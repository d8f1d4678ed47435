/*
 * Draws the live course view of a training. onCreateTemplate_slot builds gate and distance objects
 * from a template. paintEvent lays them out on a canvas that is scaled in a low view, along with
 * the run header and the person/time box. The run slots keep a private copy of the shown run,
 * drive the stopwatch, and fan station and link news out to the gate objects through signals. The
 * run, tempo, lap, clock and interim values are mirrored to the clock window through the
 * onClockWindow_ signals.
 */
#include "trainingrenderer.h"

#include "coursegeometry.h"
#include "painterhelpers.h"
#include "personlabels.h"
#include "resulttexts.h"
#include "run.h"
#include "runfactory.h"
#include "systempreferencies.h"
#include "templateobjects.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QVector>

#include <algorithm>
#include <climits>

namespace {
QFont boldArial(int nPoints)
{
    QFont font(QStringLiteral("Arial"), nPoints);
    font.setBold(true);
    font.setWeight(75);
    return font;
}

// The header line: the run number ends this far in from the right edge, the
// tempo at this x.
const int kRunTextInset = 300;
// The height the course is laid out for: the course view's 250 less its frame.
const int kCanvasHeight = 246;
// What is drawn lies within a band of it, from the captions above the gates
// down to the boxes under the end gates; a lower view gives up the margins
// around the band before it scales the course down.
const int kContentTop = 4;
const int kContentHeight = 232;
const int kTempoTextEnd = 500;
// Kept free between the person box and a header text.
const int kHeaderGap = 10;
} // namespace

TrainingRenderer::TrainingRenderer(QWidget* parent)
    : QWidget(parent)
    , oFont20(boldArial(20))
    , oFont16(boldArial(16))
    , oFont14(boldArial(14))
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    // While a run is running, the stopwatch ticks and repaints every 100 ms.
    oClockTimer.setInterval(100);
    connect(&oClockTimer, &QTimer::timeout, this, &TrainingRenderer::onRunTimerTimeout_slot);
    // The arrow is made once and kept outside lObjects, so removeObjects never deletes it.
    pArrow = new TemplateObject_RunningArrow(this);
}

TrainingRenderer::~TrainingRenderer()
{
    oClockTimer.stop();
    for (TemplateObject_Base* pObject : qAsConst(lObjects))
        delete pObject;
    lObjects.clear();
    delete pArrow;
    // The run copy is owned here; pShownRun is only watched, never deleted.
    delete pRunCopy;
}

QSize TrainingRenderer::minimumSizeHint() const
{
    return QSize(600, 400);
}

qreal TrainingRenderer::canvasScale() const
{
    // Only a view lower than the 232-pixel content band is scaled. At height 116 the scale is 0.5,
    // while height 0 or any taller view keeps 1.0.
    return height() > 0 && height() < kContentHeight ? qreal(height()) / kContentHeight : 1.0;
}

int TrainingRenderer::canvasWidth() const
{
    // The width is in canvas units: a view 800 wide at scale 0.5 lays out a course 1600 wide.
    return qRound(width() / canvasScale());
}

int TrainingRenderer::canvasHeight() const
{
    // The height is never less than 246, so coordinates taken from the bottom (H - 150 and the
    // like) keep their spacing in a low view; paintEvent then shifts and scales them.
    return height() < kCanvasHeight ? kCanvasHeight : height();
}

// --- Building -----------------------------------------------------------------

void TrainingRenderer::onCreateTemplate_slot(TemplateParams oTemplateParams)
{
    // The template is kept as a copy, so painting and runInfo do not depend on the caller's
    // object.
    if (!pTemplate)
        pTemplate = std::make_unique<TemplateParams>(oTemplateParams);
    else
        *pTemplate = oTemplateParams;

    const TemplateParams& t = *pTemplate;
    // An incomplete template leaves the current objects in place and only resends the run info.
    if (t.nrOfStation > 0 && t.startType != Training::StartType_None && t.runType != Training::RunType_None) {
        if (t.runType == Training::RunType_Common || t.runType == Training::RunType_Shuttle) {
            buildStraightCourse(t);
        } else if (t.runType == Training::RunType_Lap) {
            buildLapCourse(t);
        } else {
            // Any other run type builds nothing and leaves eBuiltRunType and bForward as they
            // were.
            announceRunInfo();
            return;
        }
        // A new course starts drawn forward; kept objects keep their ends.
        bForward = true;
        // eBuiltRunType records what lObjects were built as, and paintEvent follows it rather than
        // the template's type.
        eBuiltRunType = t.runType;
        update();
    }
    announceRunInfo();
}

void TrainingRenderer::onUpdate_slot()
{
    update();
}

void TrainingRenderer::connectStationObject(TemplateObject_Full_Station_Base* pGate)
{
    connect(this, &TrainingRenderer::onUpdateRun_signal, pGate,
            &TemplateObject_Full_Station_Base::onUpdateRun_slot);
    connect(this, &TrainingRenderer::onSetStationsCommunicationState_signal, pGate,
            &TemplateObject_Full_Station_Base::onSetCommunicationState_slot);
    connect(this, &TrainingRenderer::onSetStationBatteryState_signal, pGate,
            &TemplateObject_Full_Station_Base::onSetBatteryState_slot);
    connect(this, &TrainingRenderer::onSetRFCommunicationState_signal, pGate,
            &TemplateObject_Full_Station_Base::onSetRFCommunicationState_slot);
    connect(this, &TrainingRenderer::onIndicateStation_signal, pGate,
            &TemplateObject_Full_Station_Base::onIndicateStation_slot);
    // Gates ask the view for a repaint through their own signal.
    connect(pGate, &TemplateObject_Full_Station_Base::onUpdate_signal, this, &TrainingRenderer::onUpdate_slot);
    // The link state is sent only when it changes: a gate built on a running link
    // (a template edited while connected) would never show its station's state.
    pGate->onSetRFCommunicationState_slot(bLinkUsable);
}

void TrainingRenderer::connectDistanceObject(TemplateObject_Base* pDistance)
{
    connect(this, &TrainingRenderer::onUpdateRun_signal, pDistance,
            &TemplateObject_Base::onUpdateRun_slot);
}

void TrainingRenderer::appendGate(TemplateObject_Full_Station_Base* pGate)
{
    lObjects.append(pGate);
    connectStationObject(pGate);
    // nGatesWidth sums the widths the gates reserve, which the distances cannot use. For example,
    // start 80, a simple gate 20 and finish 80 give 180.
    nGatesWidth += pGate->width();
}

void TrainingRenderer::removeObjects()
{
    // Deleting a sender or receiver drops its connections with it.
    for (TemplateObject_Base* pObject : qAsConst(lObjects))
        delete pObject;
    lObjects.clear();
    nGatesWidth = 0;
    // -1 marks nothing built.
    eBuiltRunType = -1;
    update();
}

void TrainingRenderer::resetObjects()
{
    for (TemplateObject_Base* pObject : qAsConst(lObjects)) {
        // Only gates hold run state to clear; distances draw no run values.
        if (auto* pGate = qobject_cast<TemplateObject_Full_Station_Base*>(pObject))
            pGate->reset();
    }
}

namespace {
// The gate objects of a course, one per template slot, each with the entries of
// the gates it stands for in the course's gate list (CourseGeometry::courseGates),
// the list the runs are built from. A course the engine cannot measure shows its
// start gate alone.
QVector<TemplateObject_Full_Station_Base*> makeGateObjects(TrainingRenderer* pView, const TemplateParams& t)
{
    auto gateId = [&t](int i) { return static_cast<station::TStationID>(t.gateId(uint(i))); };
    QList<CourseGeometry::TSlotGate> lCourse;
    // When the geometry gives no measurable course, a single slot is made for the start gate.
    const bool bMeasurable = CourseGeometry::courseGates(t, lCourse);
    // The caller checked nrOfStation > 0, so lGates[0] exists.
    QVector<TemplateObject_Full_Station_Base*> lGates(bMeasurable ? t.nrOfStation : 1, nullptr);
    lGates[0] = new TemplateObject_Full_StartGate(pView, t.startType, t.runType, gateId(0),
                                                  t.runType == Training::RunType_Lap);
    if (!bMeasurable) {
        lGates[0]->addEntry(station::Position_Start, gateId(0), 0);
        return lGates;
    }
    for (const CourseGeometry::TSlotGate& sSlotGate : qAsConst(lCourse)) {
        const TRunGate& sGate = sSlotGate.sGate;
        // This is a reference into the vector, so several course entries of one slot all go to one
        // object. The first entry of a slot decides whether its object is a finish or a simple
        // gate. Slot 0 is always the start gate made above.
        TemplateObject_Full_Station_Base*& pGate = lGates[sSlotGate.nSlot];
        if (!pGate && sGate.ePosition == station::Position_Finish)
            pGate = new TemplateObject_Full_FinishGate(pView, t.runType, gateId(sSlotGate.nSlot));
        else if (!pGate)
            pGate = new TemplateObject_Full_SimpleGate(pView, gateId(sSlotGate.nSlot));
        // addEntry adds nothing for a second entry of the same lap.
        pGate->addEntry(sGate.ePosition, sGate.nStationID, sGate.nLapID);
    }
    return lGates;
}
} // namespace

void TrainingRenderer::buildStraightCourse(const TemplateParams& t)
{
    // The new gates are made first, then the old objects are all deleted and the list is refilled.
    const QVector<TemplateObject_Full_Station_Base*> lGates = makeGateObjects(this, t);
    removeObjects();
    // The list alternates gate, distance, gate and so on, so n gates give 2n - 1 objects.
    appendGate(lGates.first());
    for (int i = 1; i < lGates.size(); ++i) {
        // Distance i - 1 lies between gate i - 1 and gate i, and is drawn with ticks at both ends.
        auto* pDistance = new TemplateObject_Full_SimpleDistance(this, t.distance(uint(i - 1)), true);
        connectDistanceObject(pDistance);
        lObjects.append(pDistance);
        appendGate(lGates.at(i));
    }
}

void TrainingRenderer::buildLapCourse(const TemplateParams& t)
{
    // The gates and distances in a row as on a straight course, then the
    // closing distance back to the start.
    buildStraightCourse(t);
    // The lap list ends with this closing distance, which paintLapCourse places on its own along
    // the bottom line.
    auto* pClosing = new TemplateObject_Full_SimpleDistance(this, t.remainingDistance(), false);
    pClosing->setTextAlignment(TemplateObject_Full_SimpleDistance::AlignRight);
    connectDistanceObject(pClosing);
    lObjects.append(pClosing);
}

// --- Painting -----------------------------------------------------------------

void TrainingRenderer::paintEvent(QPaintEvent*)
{
    if (!pTemplate)
        return;
    // Kept objects are painted as the kind they were built for; only an empty
    // view follows the template's type.
    const int eKind = eBuiltRunType != -1 ? eBuiltRunType : (lObjects.isEmpty() ? int(pTemplate->runType) : -1);
    QPainter painter(this);
    if (height() < kCanvasHeight) {
        const qreal fScale = canvasScale();
        // The view is moved up by the scaled top margin, or by the part of the canvas that does
        // not fit if that is less, and then scaled. At height 240 the scale is 1 and the shift is
        // min(4, 6) = 4. At height 116 the scale is 0.5 and the shift is min(2, 7) = 2.
        painter.translate(0, -std::min(kContentTop * fScale, kCanvasHeight * fScale - height()));
        painter.scale(fScale, fScale);
    }
    if (eKind == Training::RunType_Common || eKind == Training::RunType_Shuttle)
        paintStraightCourse(&painter);
    else if (eKind == Training::RunType_Lap)
        paintLapCourse(&painter);
}

void TrainingRenderer::paintCourseLine(QPainter* painter)
{
    QPen pen(Qt::darkGray);
    // A cosmetic pen stays one device pixel wide however the painter is scaled.
    pen.setCosmetic(true);
    pen.setWidth(0);
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    painter->drawLine(0, canvasHeight() - 250, canvasWidth(), canvasHeight() - 250);
}

void TrainingRenderer::paintStraightCourse(QPainter* painter)
{
    const int W = canvasWidth();
    const int H = canvasHeight();
    painter->save();
    paintCourseLine(painter);

    // With n gates and n - 1 distances, size / 2 counts the distances: 3 gates make 5 objects and
    // d = 2.
    const int d = lObjects.size() / 2;
    // Each distance gets an equal share of the width the gates leave. With W 1000, gates 80 + 20 +
    // 80 = 180 and d = 2, each gets (1000 - 180 - 160) / 2 = 330.
    const int len = d > 0 ? (W - nGatesWidth - 160) / d : 0;
    const TRunInfo info = runInfo();
    paintRunHeader(painter, info);

    // A length of 0 (a single gate, or too little room after integer division) skips drawing the
    // course objects.
    if (len != 0) {
        QPoint at(100, H - 150);
        for (TemplateObject_Base* pObject : qAsConst(lObjects)) {
            if (auto* pDistance = qobject_cast<TemplateObject_Full_SimpleDistance*>(pObject))
                pDistance->setLength(len);
            // Each object starts where the one before it returned, so the chain runs from x 100 to
            // the right.
            at = pObject->paint(painter, at.x(), at.y());
        }
    }

    if (!lObjects.isEmpty()) {
        if (eBuiltRunType == Training::RunType_Shuttle) {
            drawTextLeftAligned(painter, oFont14, QStringLiteral("Shuttle Run "), 280, H - 60, Qt::gray);
            pArrow->setKind(2);
        } else {
            drawTextLeftAligned(painter, oFont14, QStringLiteral("Run"), 240, H - 60, Qt::gray);
            pArrow->setKind(1);
        }
        // The arrow runs from x 240 to 240 short of the right edge.
        pArrow->setWidth(W - 480);
        pArrow->paint(painter, 240, H - 75);
    }
    paintPlayerBox(painter, info);
    painter->restore();
}

void TrainingRenderer::paintLapCourse(QPainter* painter)
{
    const int W = canvasWidth();
    const int H = canvasHeight();
    painter->save();

    const TRunInfo info = runInfo();
    // The lap count is drawn only on a lap course, in the corner at W - 50.
    if (info.bLap) {
        drawTextRightAligned(painter, oFont16, ResultTexts::courseLapText(info.nLap, info.nLaps), W - 50, H - 25,
                             Qt::black);
    }
    paintRunHeader(painter, info);
    paintCourseLine(painter);

    drawArc(painter, 20, H - 150, 100, 100, 90, 180, Qt::black);
    drawArc(painter, W - 120, H - 150, 100, 100, 270, 180, Qt::black);

    // A lap course needs at least one gate besides the closing distance.
    if (lObjects.size() > 1) {
        // Without the closing distance the objects alternate gate and distance, so (size - 1) / 2
        // counts the distances of the row.
        const int d = (lObjects.size() - 1) / 2;
        const int len = d > 0 ? (W - nGatesWidth - 300) / d : 0;
        // The first gate is painted at x 180, and the rest of the row follows from where it ends.
        QPoint at = lObjects.first()->paint(painter, 180, H - 150);
        for (int i = 1; i < lObjects.size() - 1; ++i) {
            TemplateObject_Base* pObject = lObjects.at(i);
            auto* pDistance = qobject_cast<TemplateObject_Full_SimpleDistance*>(pObject);
            if (pDistance && d > 0)
                pDistance->setLength(len);
            at = pObject->paint(painter, at.x(), at.y());
        }
        TemplateObject_Base* pClosing = lObjects.last();
        if (auto* pDistance = qobject_cast<TemplateObject_Full_SimpleDistance*>(pClosing))
            pDistance->setLength(W - 380);
        // The closing distance runs along H - 50 from x 310, W - 380 long, so it ends at W - 70.
        pClosing->paint(painter, 310, H - 50);

        // These lines join the end of the row to the right arc at W - 70. Short pieces at x 70..90
        // join the left arc to the upper and lower lines.
        const int x3 = at.x() + 8;
        drawLine(painter, x3, H - 152, x3, H - 148, Qt::black, 2);
        drawLine(painter, x3, H - 150, W - 70, H - 150, Qt::black, 2);
        drawLine(painter, 90, H - 152, 90, H - 148, Qt::black, 2);
        drawLine(painter, 70, H - 150, 90, H - 150, Qt::black, 2);
        drawLine(painter, 70, H - 50, 90, H - 50, Qt::black, 2);
    }
    paintPlayerBox(painter, info);
    painter->restore();
}

TrainingRenderer::TRunInfo TrainingRenderer::runInfo() const
{
    TRunInfo info;
    const int nLaps = pTemplate ? pTemplate->lapRunNrOfLaps : 0;
    // The lap shows only while a lap course runs with at least two laps. It is 1-based and capped,
    // so nCurrentLap 4 with 4 laps still reads 4 of 4.
    if (eBuiltRunType == Training::RunType_Lap && bRunInProgress && nLaps >= 2) {
        info.bLap = true;
        info.nLap = std::min(nCurrentLap + 1, nLaps);
        info.nLaps = nLaps;
    }
    if (!pPerson)
        return info;
    info.bPerson = true;
    const int r = pPerson->runningRunIndex();
    // The person has no running run, so no run number or tempo is given.
    if (r == -1)
        return info;
    info.nRun = r + 1;
    info.nRuns = pTemplate ? pTemplate->nrOfRuns : 0;
    // The tempo comes from the run copy, and only while it is running or finished with a positive
    // speed.
    if (pRunCopy
        && (pRunCopy->runState() == Run::RunState_Running || pRunCopy->runState() == Run::RunState_Finished)
        && pRunCopy->tempoSpeed() > 0) {
        info.bTempo = true;
        info.fTempo = pRunCopy->tempoSpeed();
    }
    return info;
}

void TrainingRenderer::announceRunInfo()
{
    const TRunInfo info = runInfo();
    // Every call resends run, tempo and lap, so the clock window follows even when only one of
    // them changed.
    emit onClockWindow_RunInfoUpdate_signal(info.nRun, info.nRuns);
    emit onClockWindow_TempoInfoUpdate_signal(info.bTempo, info.fTempo);
    if (info.bLap)
        emit onClockWindow_LapInfoUpdate_signal(info.nLap, info.nLaps);
    else
        emit onClockWindow_LapInfoUpdate_signal(-1, -1);
}

void TrainingRenderer::paintRunHeader(QPainter* painter, const TRunInfo& info)
{
    if (!info.bPerson || info.nRun == -1)
        return;
    const int W = canvasWidth();
    const int H = canvasHeight();
    drawTextRightAligned(painter, oFont16, ResultTexts::courseRunText(info.nRun), W - kRunTextInset, H - 25,
                         Qt::black);
    if (info.bTempo)
        drawTextRightAligned(painter, oFont16, ResultTexts::tempoText(double(info.fTempo)), kTempoTextEnd, H - 25,
                             Qt::black);
}

QString TrainingRenderer::shownPersonText(const TRunInfo& info) const
{
    // Between the sensor traces below the end gates (where the arrow runs, 240 px
    // in from each side).
    const int cx = canvasWidth() / 2;
    // Half the room for the box runs from the centre to the arrow's start at x 240. With W 1000,
    // cx is 500 and nHalf is 260.
    int nHalf = cx - 240;
    // The box is centred on the header line's height: it stops short of the run
    // number on its right and of the tempo on its left, which it would cover.
    if (info.bPerson && info.nRun != -1) {
        const int nRunLeft = canvasWidth() - kRunTextInset
                             - QFontMetrics(oFont16).horizontalAdvance(ResultTexts::courseRunText(info.nRun));
        // Continuing the example: a run text 60 wide ends at 700 and starts at 640, so nHalf =
        // min(260, 640 - 10 - 500) = 130.
        nHalf = std::min(nHalf, nRunLeft - kHeaderGap - cx);
        if (info.bTempo)
            nHalf = std::min(nHalf, cx - kTempoTextEnd - kHeaderGap);
    }
    // Less the box's own padding.
    const int nSpace = 2 * nHalf - 25;
    // Elided to the space left; a negative space is clamped to 0.
    return QFontMetrics(oFont20).elidedText(sPersonText, Qt::ElideRight, std::max(nSpace, 0));
}

bool TrainingRenderer::isTimeProvisional() const
{
    // A time is provisional only once the run copy has finished.
    return pRunCopy && pRunCopy->isProvisional() && pRunCopy->isFinished();
}

void TrainingRenderer::paintPlayerBox(QPainter* painter, const TRunInfo& info)
{
    const QColor color = bRunInProgress ? Qt::red : Qt::black;
    // A time a late report may still change reads as such: in italics, in the
    // colour the results table gives it.
    const bool bProvisional = isTimeProvisional();
    QFont oTimeFont = oFont20;
    oTimeFont.setItalic(bProvisional);
    const QColor timeColor = bProvisional ? ResultTexts::provisionalColor() : color;
    const int cx = canvasWidth() / 2;
    const int cy = canvasHeight() - 48;
    const QString sPerson = shownPersonText(info);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    // Sizes are measured on the elided name, while emptiness is judged by the full name.
    if (!sPersonText.isEmpty())
        textSize(sPerson, oFont20, w1, h1);
    if (!sTimeText.isEmpty())
        textSize(sTimeText, oFont20, w2, h2);
    const int wmax = std::max(w1, w2);
    const int hsum = h1 + h2;
    // With neither text, hsum is 0 and the box is zero wide and high.
    if (sPersonText.isEmpty() && sTimeText.isEmpty())
        drawRectangle(painter, cx, cy - hsum / 2, 0, hsum, Qt::white, true);
    else
        drawRectangle(painter, cx - (wmax + 25) / 2, cy - hsum / 2, wmax + 25, hsum, Qt::white, true);

    if (!sPersonText.isEmpty() && !sTimeText.isEmpty()) {
        // With two lines, each is centred half its height above or below cy.
        drawTextCentered(painter, oFont20, sPerson, cx, cy - h1 / 2, color);
        drawTextCentered(painter, oTimeFont, sTimeText, cx, cy + h2 / 2, timeColor);
    } else if (!sPersonText.isEmpty()) {
        drawTextCentered(painter, oFont20, sPerson, cx, cy, color);
    } else if (!sTimeText.isEmpty()) {
        drawTextCentered(painter, oTimeFont, sTimeText, cx, cy, timeColor);
    }
}

// --- Live run -----------------------------------------------------------------

bool TrainingRenderer::swapEndGates(bool bNowForward)
{
    if (lObjects.size() < 2)
        return false;
    TemplateObject_Full_StartGate* pStart = nullptr;
    TemplateObject_Full_FinishGate* pFinish = nullptr;
    // Going forward, the end gates are sought where the backward layout left them: finish first,
    // start last.
    if (bNowForward) {
        pFinish = qobject_cast<TemplateObject_Full_FinishGate*>(lObjects.first());
        pStart = qobject_cast<TemplateObject_Full_StartGate*>(lObjects.last());
    } else {
        pStart = qobject_cast<TemplateObject_Full_StartGate*>(lObjects.first());
        pFinish = qobject_cast<TemplateObject_Full_FinishGate*>(lObjects.last());
    }
    if (!pStart || !pFinish)
        return false;
    // Each end keeps the station of its place on the track.
    const station::TStationID nStartId = pStart->stationId();
    // The ids swap so each place on the track keeps its station while the start and finish objects
    // trade ends.
    pStart->setStationId(pFinish->stationId());
    pFinish->setStationId(nStartId);
    if (bNowForward) {
        lObjects.first() = pStart;
        lObjects.last() = pFinish;
    } else {
        lObjects.first() = pFinish;
        lObjects.last() = pStart;
    }
    return true;
}

void TrainingRenderer::onUpdateRun_slot(Run* const pRun, RunStationEvents* const pRunStationEvents)
{
    if (!pRun) {
        stopRun();
        return;
    }
    // The copy is remade on each update; if createRun gives none, the old copy is already gone and
    // nothing of the run is shown.
    delete pRunCopy;
    pRunCopy = createRun(nullptr, pRun->runType());
    if (!pRunCopy) {
        announceRunInfo();
        return;
    }
    pRunCopy->copyFrom(*pRun);
    // Only a newly shown run gets a destroyed connection. The previous one is dropped first, so a
    // run no longer shown cannot stop the view.
    if (pShownRun != pRun) {
        disconnect(oShownRunGone);
        // A run withdrawn while shown (its finish proved somebody else's, or
        // it was deleted) takes its time off the view and the stopwatch.
        oShownRunGone = connect(pRun, &QObject::destroyed, this, [this] { stopRun(); });
    }
    pShownRun = pRun;

    // Only a shuttle run turns the course round; the others leave it as it is.
    const bool bRunForward = pRunCopy->runsForward();
    // The course turns only when both end gates are found. Otherwise bForward stays, so a later
    // update tries again.
    if (pRunCopy->runType() == Training::RunType_Shuttle && bRunForward != bForward) {
        // Objects of another kind than a pair of end gates keep their places.
        if (swapEndGates(bRunForward))
            bForward = bRunForward;
    }

    int nLap = -1;
    pRunCopy->currentLap(nLap);
    nCurrentLap = nLap;

    switch (pRunCopy->runState()) {
    case Run::RunState_Running: {
        uint nStart = 0;
        // A new start stamp restarts the stopwatch from zero. The same stamp leaves it counting,
        // so repeated updates of one run do not reset it.
        if (pRunCopy->startTime(nStart) && nStart != nShownStartStamp) {
            nShownStartStamp = nStart;
            startRunTimer();
        } else if (!oClockTimer.isActive() && oRunStart.isValid()) {
            // The finish shown was withdrawn: the clock counts on from the start.
            oClockTimer.start();
            onRunTimerTimeout_slot();
        }
        bRunInProgress = true;
        break;
    }
    case Run::RunState_Finished: {
        oClockTimer.stop();
        bRunInProgress = false;
        int nTime = 0;
        // The final time replaces the stopwatch count. The speed goes with the validity the
        // results report, and is invalid without a players handler.
        if (RunResults::runTime(pRunCopy, nTime)) {
            double fSpeed = 0.0;
            const TrainingPlayersHandler* pPlayers = TrainingPlayersHandler::existing();
            const bool bValid = pPlayers && pPlayers->results().runSpeed(pRunCopy, fSpeed);
            setClockTime(nTime, false, fSpeed, bValid);
        }
        break;
    }
    default:
        // Any other state stops the clock but keeps its last text.
        oClockTimer.stop();
        bRunInProgress = false;
        nCurrentLap = 0;
        break;
    }
    updateInterimValues();
    setToolTip(isTimeProvisional() ? ResultTexts::provisionalTip() : QString());
    // Gates get the copy, not the live run.
    emit onUpdateRun_signal(pRunCopy, pRunStationEvents);
    announceRunInfo();
    update();
}

void TrainingRenderer::onRunChanged_slot(Run* const pRun, RunStationEvents* const pRunStationEvents)
{
    // Changes to runs that are not shown are ignored.
    if (pRun && pRun == pShownRun)
        onUpdateRun_slot(pRun, pRunStationEvents);
}

void TrainingRenderer::startRunTimer()
{
    oRunStart.start();
    oClockTimer.start();
}

void TrainingRenderer::onRunTimerTimeout_slot()
{
    const qint64 nElapsed = oRunStart.isValid() ? oRunStart.elapsed() : 0;
    // Elapsed milliseconds are capped at INT_MAX for the int clock; an invalid start reads 0.
    setClockTime(int(std::min<qint64>(nElapsed, INT_MAX)), true, 0.0, false);
    update();
}

void TrainingRenderer::setClockTime(int ms, bool bFullHundreds, double fSpeed, bool bSpeedValid)
{
    sTimeText = ResultTexts::courseClockText(ms, bFullHundreds);
    emit onClockWindow_ClockUpdate_signal(ms, bFullHundreds, fSpeed, bSpeedValid);
}

void TrainingRenderer::resetClock()
{
    sTimeText = ResultTexts::courseClockText(0, false);
    emit onClockWindow_ClockUpdate_signal(0, false, 0.0, false);
}

void TrainingRenderer::stopRun()
{
    oClockTimer.stop();
    // This is read before the copy goes, so split values are refreshed only when a run was shown.
    const bool bHadRun = pRunCopy != nullptr;
    // Gates are told there is no run before the copy they last got is deleted.
    emit onUpdateRun_signal(nullptr, nullptr);
    resetClock();
    nShownStartStamp = 0;
    delete pRunCopy;
    pRunCopy = nullptr;
    disconnect(oShownRunGone);
    pShownRun = nullptr;
    setToolTip(QString());
    // Nothing runs any more: no red box, no lap, and the stopwatch keeps no
    // splits of the run taken away.
    bRunInProgress = false;
    nCurrentLap = 0;
    if (bHadRun)
        updateInterimValues();
    announceRunInfo();
    update();
}

void TrainingRenderer::setPersonText(const QString& sText)
{
    sPersonText = sText;
    emit onClockWindow_PlayerUpdate_signal(sPersonText);
}

void TrainingRenderer::onUpdatePlayer_slot(TrainingPlayerItem* const pPlayerItem)
{
    if (!pPlayerItem) {
        pPerson = nullptr;
        stopRun();
        setPersonText(QString());
        update();
        return;
    }
    // A different person ends the shown run; the same person keeps it and only refreshes the name.
    if (pPlayerItem != pPerson) {
        pPerson = pPlayerItem;
        stopRun();
    }
    // Named as the results table names the person: two of one name in the
    // training are told apart here and on the stopwatch too.
    setPersonText(PersonLabels::trainingName(TrainingPlayersHandler::existing(), pPerson));
    announceRunInfo();
    update();
}

void TrainingRenderer::onUpdateRun_TempoInfo_slot(TSpeed fSpeed)
{
    if (!pRunCopy)
        return;
    // Only the copy takes the new tempo; the shown run is left unchanged.
    pRunCopy->setTempoSpeed(fSpeed);
    announceRunInfo();
    update();
}

void TrainingRenderer::onIndicateStation_slot(station::TStationID nID)
{
    emit onIndicateStation_signal(nID);
}

void TrainingRenderer::onSetStationsCommunicationState_slot(station::TStationID nID,
                                                            station::TStationCommunicationState eComState)
{
    emit onSetStationsCommunicationState_signal(nID, eComState);
}

void TrainingRenderer::onSetStationBatteryState_slot(station::TStationID nID, station::TStationBatteryState eState)
{
    emit onSetStationBatteryState_signal(nID, eState);
}

void TrainingRenderer::onRFMaster_ConnectionStateChange_slot(Training::TConnection_state eState)
{
    // In state 10 the receiver is still there and reports stations that do not answer.
    bLinkUsable = eState == Training::Connected || eState == Training::ReceivingOK
        || eState == Training::ReceivingFailed;
    // This is sent on every state change, even when bLinkUsable did not change.
    emit onSetRFCommunicationState_signal(bLinkUsable);
    update();
}

void TrainingRenderer::onSetDisplayMode_slot(TableValues::DisplayMode eMode)
{
    // An unchanged mode recomputes nothing.
    if (eMode == eDisplayMode)
        return;
    eDisplayMode = eMode;
    updateInterimValues();
}

void TrainingRenderer::onSetInterimMode_slot(TableValues::InterimMode eMode)
{
    if (eMode == eInterimMode)
        return;
    eInterimMode = eMode;
    updateInterimValues();
}

void TrainingRenderer::onClear_slot()
{
    // Gates, clock and name are cleared, while the run copy and pShownRun stay.
    resetObjects();
    resetClock();
    setPersonText(QString());
    oClockTimer.stop();
    emit onClockWindow_Clear_signal();
    update();
}

void TrainingRenderer::updateInterimValues()
{
    // Any other display mode sends no interim values.
    if (eDisplayMode == TableValues::Time)
        updateInterimTimes();
    else if (eDisplayMode == TableValues::Speed)
        updateInterimSpeeds();
}

void TrainingRenderer::updateInterimTimes()
{
    QString sTitle = QStringLiteral("Split Time");
    QString sTitleRight = sTitle;
    QString sText;
    const TrainingPlayersHandler* pPlayers = TrainingPlayersHandler::existing();
    QList<int> lTimes;
    // Without a run copy, a players handler or split times, an empty text is sent.
    if (pRunCopy && pPlayers && pPlayers->results().runSplitTimes(pRunCopy, eInterimMode, lTimes))
        sText = ResultTexts::splitTimeTexts(lTimes).join(QStringLiteral("; "));
    QString sTextRight = sText;
    // Times use the same title and text on both sides, with false as the last argument; speeds
    // pass true.
    emit onClockWindow_InterimValuesUpdate_signal(sTitle, sText, sTitleRight, sTextRight, false);
}

void TrainingRenderer::updateInterimSpeeds()
{
    const QString sUnit = SystemPreferencies::instance()->speedUnitText();
    QString sTitleLeft = QString::asprintf("Total Speed [%s]", qPrintable(sUnit));
    QString sTitleRight = QString::asprintf("Split Speed [%s]", qPrintable(sUnit));
    QString sTextLeft;
    QString sTextRight;
    const TrainingPlayersHandler* pPlayers = TrainingPlayersHandler::existing();
    if (pRunCopy) {
        QList<float> lSpeeds;
        if (pPlayers)
            pPlayers->results().runSplitSpeeds(pRunCopy, eInterimMode, lSpeeds);
        // The split list is formatted even when it stayed empty because the players handler was
        // missing.
        sTextRight = ResultTexts::splitSpeedTexts(lSpeeds, false).join(QStringLiteral("; "));
        double fSpeed = 0.0;
        // Without a players handler or a valid total speed, the left side reads as not available.
        sTextLeft = pPlayers && pPlayers->results().runSpeed(pRunCopy, fSpeed) ? ResultTexts::speedValue(fSpeed)
                                                                               : ResultTexts::notAvailable();
    }
    emit onClockWindow_InterimValuesUpdate_signal(sTitleLeft, sTextLeft, sTitleRight, sTextRight, true);
}
