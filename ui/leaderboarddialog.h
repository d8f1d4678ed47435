#pragma once

#include "tablevalues.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

namespace Ui {
class LeaderBoardDialog;
}

class QLabel;
class TrainingPlayerItem;

// The leaderboard window: ranks the training's persons by their average run
// time, their best run or one chosen run, showing times or speeds. It reads
// the training and changes nothing; it refills on every new result while shown.
class LeaderBoardDialog : public QDialog
{
    Q_OBJECT
public:
    enum TSortType { SortAverage = 0, SortBestRun = 1, SortRun = 2 };

    struct TSortItem
    {
        int nKey = 0; // ms; INT_MAX when the person has no value
        TrainingPlayerItem* pPlayerItem = nullptr;
        int nRun = 0;
    };

    explicit LeaderBoardDialog(QWidget* parent = nullptr);
    ~LeaderBoardDialog() override;

    void setTitleSuffix(const QString& sSuffix);
    bool setSortType(TSortType eType, int nRun);

    TSortType sortType() const { return eSortType; }
    int sortRun() const { return nSortRun; }
    TableValues::DisplayMode valueMode() const { return eValueMode; }

public slots:
    void onRefresh_slot();
    void onResizeTableCorner_slot();

private slots:
    void on_pushButton_Close_clicked();
    void on_radioButton_Time_clicked();
    void on_radioButton_Speed_clicked();
    void on_radioButton_BestRun_clicked();
    void on_radioButton_Average_clicked();
    void on_radioButton_RunIndex_clicked();
    void on_spinBox_RunIndex_valueChanged(int arg1);
    void on_spinBox_RunIndex_editingFinished();
    void on_headerClicked(int logicalIndex);
    void on_cellClicked(int nRow, int nColumn);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void sortEntries(TSortType eType, int nRun);
    bool setCell(int nRow, int nColumn, const QString& sText, const QColor& oColor);
    void restoreLayout();
    void saveLayout();

    QLabel* pCornerLabel = nullptr;
    TableValues::DisplayMode eValueMode = TableValues::DisplayMode_NotSet;
    QList<TSortItem> lSortItems;
    TSortType eSortType = SortAverage;
    int nSortRun = 0;
    std::unique_ptr<Ui::LeaderBoardDialog> ui;
};
