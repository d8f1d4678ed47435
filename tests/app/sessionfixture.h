#pragma once

// The real application over the receiver emulator, for tests that work the
// main window's own widgets: a working folder holding two persons (Anna and
// Bob) and their groups, with the system log running into it, the emulator on
// a pseudo-terminal as the radio, and the lookups and gestures the session
// tests share. An error (E) or failure (F) line not declared in
// lExpectedErrors fails the test that ends the application.

#include "applicationhandler.h"
#include "clicklabel.h"
#include "emulatorscenario.h"
#include "grouppersondialog.h"
#include "mainwindow.h"
#include "messageboxanswerer.h"
#include "receiveremulator.h"
#include "servicesfixture.h"

#include <receiverportsource.h>
#include <traininghandler.h>
#include <trainingplayershandler.h>

#include <QAction>
#include <QDirIterator>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

class SessionFixture : public QObject
{
protected:
    static inline const QString kAnna = QStringLiteral("Adams Anna");
    static inline const QString kBob = QStringLiteral("Brown Bob");
    static inline const QString kConnectText = QStringLiteral("CLICK to CONNECT");
    static inline const QString kReceivingText = QStringLiteral("Connection OK - CLICK to DISCONNECT");
    static constexpr int kLinkTimeoutMs = 20000;

    // The persons and their groups as the administration centre leaves them,
    // the emulator as the port the link finds, the window shown.
    void startApplication()
    {
        Q_INIT_RESOURCE(resources);
        pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
        QVERIFY(pWorkDir->isValid());
        const QString sSource = QStringLiteral(QUENDAL_TEST_DATA "/session/");
        for (const char* sFile : {"groups.grp", "Adams_Anna_7d1.plr", "Brown_Bob_7d2.plr"})
            QVERIFY(writeFileBytes(pWorkDir->filePath(QStringLiteral("data/players/") + sFile),
                                   readFileBytes(sSource + sFile)));

        pEmulator = std::make_unique<ReceiverEmulator>();
        QVERIFY(pEmulator->open());
        qputenv(SystemReceiverPortSource::SimPortVariable, pEmulator->portName().toLocal8Bit());

        pHandler = std::make_unique<ApplicationHandler>();
        QCOMPARE(pHandler->wiringFailedCount(), 0);
        window()->resize(1500, 950);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

    // The log is checked once the link thread, which logs until the end, is gone.
    void endApplication()
    {
        pHandler.reset();
        pEmulator.reset();
        qunsetenv(SystemReceiverPortSource::SimPortVariable);
        const QStringList lLogged = pWorkDir->takeErrors();
        bool bAsExpected = lLogged.size() == lExpectedErrors.size();
        for (int i = 0; bAsExpected && i < lLogged.size(); ++i)
            bAsExpected = lLogged.at(i).contains(lExpectedErrors.at(i));
        lExpectedErrors.clear();
        pWorkDir.reset();
        QVERIFY2(bAsExpected, qPrintable(QStringLiteral("logged:\n") + lLogged.join(QLatin1Char('\n'))));
    }

    MainWindow* window() const { return pHandler->mainWindow(); }
    TrainingPlayersHandler* persons() const { return pHandler->trainingHandler()->trainingPlayersHandler(); }

    template <typename T>
    T* widget(const QString& sName) const
    {
        T* pWidget = window()->findChild<T*>(sName);
        if (!pWidget)
            qFatal("no widget %s", qPrintable(sName));
        return pWidget;
    }

    // The main window's command of that text (NEW, OPEN, SAVE, ...).
    QAction* action(const QString& sText) const
    {
        for (QAction* pAction : window()->findChildren<QAction*>()) {
            if (pAction->text() == sText)
                return pAction;
        }
        qFatal("no action %s", qPrintable(sText));
        return nullptr;
    }

    // Triggers the action, answering its boxes; the texts of the boxes.
    QStringList trigger(const QString& sAction, const QString& sAnswer)
    {
        MessageBoxAnswerer answerer;
        answerer.answer(sAnswer);
        action(sAction)->trigger();
        return answerer.seen();
    }

    // The training files saved so far, in name order.
    QStringList trainingFiles() const
    {
        QStringList lFiles;
        for (QDirIterator it(pWorkDir->filePath("trainings"), {"*.trn"}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            lFiles << it.next();
        lFiles.sort();
        return lFiles;
    }

    QStandardItemModel* gateModel() const
    {
        return qobject_cast<QStandardItemModel*>(widget<QTableView>("tableView_StationsParameters")->model());
    }

    // Types the course "Sprint 30" into the template's widgets: a common run with
    // a normal start over three gates, gate 1 at 10 m, the finish 20 m further.
    void enterSprintCourse(int nRuns)
    {
        auto* pName = widget<QLineEdit>("lineEdit_Name");
        QTest::keyClicks(pName, QStringLiteral("Sprint 30"));
        QTest::keyClick(pName, Qt::Key_Return);
        widget<QRadioButton>("radioButton_RunType_CommonRun")->click();
        widget<QRadioButton>("radioButton_StartType_Normal")->click();
        widget<QSpinBox>("spinBox_NrOfStations")->setValue(3);
        widget<QSpinBox>("spinBox_NrOfRuns")->setValue(nRuns);
        QStandardItemModel* pGates = gateModel();
        QVERIFY(pGates);
        QVERIFY(pGates->setData(pGates->index(1, 1), QStringLiteral("10")));
        QVERIFY(pGates->setData(pGates->index(1, 2), QStringLiteral("20")));
    }

    // The sprint course of nRuns runs with a split column per section, both
    // persons chosen.
    void chooseCourseAndPersons(int nRuns)
    {
        enterSprintCourse(nRuns);
        widget<QRadioButton>("radioButton_TrainingTableInterim_Individual")->click();
        takeEveryPerson();
    }

    // The same, connected and measuring; the engine has the runs the window was given.
    void startSession(int nRuns)
    {
        enterSprintCourse(nRuns);
        QCOMPARE(pHandler->trainingHandler()->getTemplateParams().getNrOfRuns(), nRuns);
        widget<QRadioButton>("radioButton_TrainingTableInterim_Individual")->click();
        takeEveryPerson();
        connectLink();
        startMeasuring();
    }

    // GROUPS / PERSONS: every person of the persons database into the training.
    void takeEveryPerson()
    {
        widget<QPushButton>("pushButton_GroupPerson")->click();
        GroupPersonDialog* pDialog = window()->groupPersonDialog();
        QTRY_VERIFY(pDialog->isVisible());
        auto* pTree = pDialog->findChild<QTreeWidget*>("treeWidget_PlayersSelector");
        QVERIFY(pTree);
        for (QTreeWidgetItemIterator it(pTree); *it; ++it) {
            if ((*it)->text(4) == QLatin1String("P"))
                (*it)->setCheckState(0, Qt::Checked);
        }
        pDialog->findChild<QPushButton*>("pushButton_ApplyPlayerSelection")->click();
        QTRY_VERIFY(!pDialog->isVisible());
        QCOMPARE(personNames(), QStringList({kAnna, kBob}));
    }

    // The person whose row the table marks as the one to run.
    QString highlightedPerson() const
    {
        auto* pNames = widget<QTableWidget>("tableWidget_PlayersTable_Names");
        const QColor oMarked = QColor(Qt::blue).lighter(150);
        QStringList lMarked;
        for (int row = 0; row < pNames->rowCount(); ++row) {
            if (pNames->item(row, 1) && pNames->item(row, 1)->background().color() == oMarked)
                lMarked << pNames->item(row, 1)->text();
        }
        return lMarked.join('|');
    }

    QStringList personNames() const
    {
        auto* pNames = widget<QTableWidget>("tableWidget_PlayersTable_Names");
        QStringList lNames;
        for (int row = 0; row < pNames->rowCount(); ++row)
            lNames << (pNames->item(row, 1) ? pNames->item(row, 1)->text() : QString());
        return lNames;
    }

    // The cells of the person's row: the run columns in order.
    QStringList rowCells(const QString& sPerson) const
    {
        const int row = personNames().indexOf(sPerson);
        if (row < 0)
            return {QStringLiteral("no row of ") + sPerson};
        auto* pData = widget<QTableWidget>("tableWidget_PlayersTable_Data");
        QStringList lCells;
        for (int column = 0; column < pData->columnCount(); ++column)
            lCells << (pData->item(row, column) ? pData->item(row, column)->text() : QString());
        return lCells;
    }

    void clickPerson(const QString& sPerson)
    {
        auto* pNames = widget<QTableWidget>("tableWidget_PlayersTable_Names");
        const int row = personNames().indexOf(sPerson);
        QVERIFY(row >= 0);
        QTest::mouseClick(pNames->viewport(), Qt::LeftButton, {},
                          pNames->visualItemRect(pNames->item(row, 1)).center());
    }

    void connectLink()
    {
        ClickLabel* pLabel = window()->statusLabel();
        QTRY_COMPARE_WITH_TIMEOUT(pLabel->text(), kConnectText, kLinkTimeoutMs);
        QTest::mouseClick(pLabel, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(pLabel->text(), kReceivingText, kLinkTimeoutMs);
        // The label turns green with the first answer of the configuration; the
        // stations report once it is complete.
        QTRY_VERIFY_WITH_TIMEOUT(pEmulator->isReporting(), kLinkTimeoutMs);
    }

    // START, once the window offers it.
    void clickStart()
    {
        auto* pStart = widget<QPushButton>("pushButton_Meassurement_START");
        QTRY_VERIFY(!pStart->isHidden());
        pStart->click();
    }

    void startMeasuring()
    {
        clickStart();
        QTRY_COMPARE(persons()->meassuringState(), Training::Measuring);
    }

    // The sprint course with a flying start, both persons taken, measuring
    // with the first of them chosen.
    void startFlyingSprint()
    {
        enterSprintCourse(3);
        widget<QRadioButton>("radioButton_StartType_Flying")->click();
        takeEveryPerson();
        connectLink();
        clickStart();
        QTRY_COMPARE(highlightedPerson(), kAnna);
    }

    // Plays the passages at the gates, timed from now.
    void playSprint(const QString& sScenario) { playSprintFrom(sScenario, pEmulator->masterClock()); }

    // The same timed from nBase on the master clock, so that a day's gaps do not
    // hang on how soon the test gets there (a passage over already is reported
    // at once, with its own time).
    void playSprintFrom(const QString& sScenario, quint32 nBase)
    {
        EmulatorScenario oScenario;
        QString sError;
        QVERIFY2(oScenario.parse(sScenario, &sError), qPrintable(sError));
        oScenario.play(pEmulator.get(), nBase);
    }

    // The E and F lines the running test causes on purpose: one part of each
    // line, in the order they are logged.
    QStringList lExpectedErrors;
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    std::unique_ptr<ReceiverEmulator> pEmulator;
    std::unique_ptr<ApplicationHandler> pHandler;
};
