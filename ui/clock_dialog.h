#pragma once

#include "helpers.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

namespace Ui {
class Clock_Dialog;
}

class ScaleableLabel;

// The stopwatch window: the current run in large type for the people on the
// track (person, total time, average speed, two boxes of split values and an
// info line with run, lap and tempo). It only shows what the course view sends
// and passes every key on.
class Clock_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit Clock_Dialog(QWidget* parent = nullptr);
    ~Clock_Dialog() override;

    void setTitleSuffix(const QString& sSuffix);
    void restoreLayout();
    void saveLayout();

    // For tests.
    ScaleableLabel* personLabel() const { return pPersonLabel; }
    ScaleableLabel* timeLabel() const { return pTimeLabel; }
    ScaleableLabel* speedLabel() const { return pSpeedLabel; }
    ScaleableLabel* leftSplitLabel() const { return pLeftSplitLabel; }
    ScaleableLabel* rightSplitLabel() const { return pRightSplitLabel; }
    ScaleableLabel* infoLabel() const { return pInfoLabel; }
    QList<int> rememberedSplitSizes() const { return lRememberedSplitSizes; }

signals:
    void onKeyPressed_signal(int nKey);

public slots:
    void onClockUpdate_slot(int nTime, bool bFullHundreds, double fSpeed, bool bSpeedValid);
    void onPlayerUpdate_slot(QString sText);
    void onLapInfoUpdate_slot(int nActLap, int nNrOfLaps);
    void onRunInfoUpdate_slot(int runId, int runsCount);
    void onTempoInfoUpdate_slot(bool bHasTempo, TSpeed nTempo);
    void onInterimValuesUpdate_slot(QString& sTitleLeft, QString& sTextLeft, QString& sTitleRight,
                                    QString& sTextRight, bool bShowRight = false);
    void onClear_slot();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void updateInfoLabel();

    ScaleableLabel* pPersonLabel = nullptr;
    ScaleableLabel* pTimeLabel = nullptr;
    ScaleableLabel* pSpeedLabel = nullptr;
    ScaleableLabel* pLeftSplitLabel = nullptr;
    ScaleableLabel* pRightSplitLabel = nullptr;
    ScaleableLabel* pInfoLabel = nullptr;
    QString sLapPart;
    QString sRunPart;
    QString sTempoPart;
    QList<int> lRememberedSplitSizes;
    std::unique_ptr<Ui::Clock_Dialog> ui;
};
