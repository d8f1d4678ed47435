/*
 * Tests the single ApplicationStateHandler instance: its four flags Clear, Open, Save and Edit,
 * the state signal it emits only when those flags change, the lock that holds off edit marking,
 * the busy relay, and its lifetime under an owner. Each test gets a fresh working folder, the
 * instance and a spy on its state signal from init. Cleanup destroys them in reverse order, so the
 * next test's instance() call builds a new object. announced() drains the spy into flag texts, so
 * each assertion sees only the signals since the previous one.
 */
#include "applicationstatehandler.h"
#include "testworkdir.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using AppState::TAppStateFlags;

namespace {
// Builds a flag set field by field so expected states read as four booleans in the order Clear,
// Open, Save, Edit.
TAppStateFlags flags(bool bClear, bool bOpen, bool bSave, bool bEdit)
{
    TAppStateFlags f;
    f.bClear = bClear;
    f.bOpen = bOpen;
    f.bSave = bSave;
    f.bEdit = bEdit;
    return f;
}

// Renders all four flags as one text, so a failed QCOMPARE prints every field of both states at
// once.
QString text(const TAppStateFlags& f)
{
    return QString::asprintf("Clear:%d Open:%d Save:%d Edit:%d", f.bClear, f.bOpen, f.bSave, f.bEdit);
}
} // namespace

class TestApplicationStateHandler : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorkDir> pDir;
    // Held by a plain pointer: cleanup deletes it explicitly, and
    // deletingTheOwnerLetsAFreshInstanceBeCreated hands it to a parent instead.
    ApplicationStateHandler* pHandler = nullptr;
    std::unique_ptr<QSignalSpy> pSpy;

    // The announcements since the last call, as texts.
    QStringList announced()
    {
        QStringList l;
        for (const QList<QVariant>& args : *pSpy)
            l << text(args.at(0).value<TAppStateFlags>());
        // Clearing makes the next call report only the signals emitted after this one.
        pSpy->clear();
        return l;
    }

private slots:
    void initTestCase()
    {
        // Registration lets QSignalSpy store the flag type in a QVariant and lets announced() read
        // it back with value().
        qRegisterMetaType<AppState::TAppStateFlags>("AppState::TAppStateFlags");
    }

    void init()
    {
        pDir.reset(new TestWorkDir);
        pHandler = ApplicationStateHandler::instance();
        // The spy is made after instance(), so the starting Clear state is never in it and only
        // later changes are recorded.
        pSpy.reset(new QSignalSpy(pHandler, &ApplicationStateHandler::onAppStateChange_signal));
    }

    void cleanup()
    {
        // Order matters: the spy watching the handler goes first, then the handler, then the
        // folder it worked in.
        pSpy.reset();
        delete pHandler;
        pHandler = nullptr;
        pDir.reset();
    }

    void walksThroughTheStatesAnnouncingOnlyChanges()
    {
        QCOMPARE(text(pHandler->stateFlags()), text(flags(true, false, false, false)));

        pHandler->setEdited(true);
        QCOMPARE(announced(), QStringList{text(flags(false, false, false, true))});
        pHandler->setEdited(true);
        QCOMPARE(announced(), QStringList());

        pHandler->onSaveFile_slot(QStringLiteral("a.trn"));
        QCOMPARE(announced(), QStringList{text(flags(false, false, true, false))});
        pHandler->setEdited(true);
        QCOMPARE(announced(), QStringList{text(flags(false, false, true, true))});
        QVERIFY(pHandler->isEdit());

        pHandler->onOpenFile_slot(QStringLiteral("b.trn"));
        QCOMPARE(announced(), QStringList{text(flags(false, true, false, false))});
        // Opening the name that is already open, while exactly Open, announces nothing; a
        // different name announces Open again.
        pHandler->onOpenFile_slot(QStringLiteral("b.trn"));
        QCOMPARE(announced(), QStringList());
        pHandler->onOpenFile_slot(QStringLiteral("c.trn"));
        QCOMPARE(announced(), QStringList{text(flags(false, true, false, false))});

        // Open+Edit is not "exactly Open": the same name announces again.
        pHandler->setEdited(true);
        QCOMPARE(announced(), QStringList{text(flags(false, true, false, true))});
        pHandler->onOpenFile_slot(QStringLiteral("c.trn"));
        QCOMPARE(announced(), QStringList{text(flags(false, true, false, false))});

        // Saving under the name it was opened from is still a change of state.
        pHandler->onSaveFile_slot(QStringLiteral("c.trn"));
        QCOMPARE(announced(), QStringList{text(flags(false, false, true, false))});

        pHandler->onClear_slot();
        QCOMPARE(announced(), QStringList{text(flags(true, false, false, false))});
        // Clearing keeps the last file name, so currentFileName() still returns c.trn in the Clear
        // state.
        QCOMPARE(pHandler->currentFileName(), QStringLiteral("c.trn"));
        pHandler->onClear_slot();
        QCOMPARE(announced(), QStringList());
    }

    void editedFalseDropsOnlyTheEditMark()
    {
        pHandler->onSaveFile_slot(QStringLiteral("a.trn"));
        pHandler->setEdited(true);
        // Discards the set-up announcements so the comparison below sees only what
        // setEdited(false) emits.
        announced();
        pHandler->setEdited(false);
        QCOMPARE(announced(), QStringList{text(flags(false, false, true, false))});
        pHandler->onClear_slot();
        announced();
        // From Clear there is no edit mark to drop, so nothing is announced and the flags stay as
        // they were.
        pHandler->setEdited(false);
        QCOMPARE(announced(), QStringList());
        QCOMPARE(text(pHandler->stateFlags()), text(flags(true, false, false, false)));
    }

    void lockHoldsOffEditMarking()
    {
        pHandler->onOpenFile_slot(QStringLiteral("a.trn"));
        announced();
        pHandler->setLocked(true);
        pHandler->setEdited(true);
        // Both edit paths, setEdited and onEditing_slot, are blocked while locked; after
        // unlocking, onEditing_slot alone marks Open as edited.
        pHandler->onEditing_slot();
        QCOMPARE(announced(), QStringList());
        QVERIFY(!pHandler->isEdit());
        pHandler->setLocked(false);
        pHandler->onEditing_slot();
        QCOMPARE(announced(), QStringList{text(flags(false, true, false, true))});
    }

    void resetAlwaysAnnouncesClear()
    {
        pHandler->reset();
        QCOMPARE(announced(), QStringList{text(flags(true, false, false, false))});
        pHandler->setEdited(true);
        announced();
        // From another state: the change and the unconditional announcement.
        pHandler->reset();
        QCOMPARE(announced(), (QStringList() << text(flags(true, false, false, false)) << text(flags(true, false, false, false))));
    }

    void receiversMayCallBackDuringTheAnnouncement()
    {
        bool bSeenEdit = false;
        connect(pHandler, &ApplicationStateHandler::onAppStateChange_signal, this,
                [&](AppState::TAppStateFlags) {
                    // Runs during the emission: isEdit() already reports true there, so the state
                    // is stored before the signal goes out, and calling back into the instance is
                    // allowed.
                    bSeenEdit = ApplicationStateHandler::instance()->isEdit();
                    ApplicationStateHandler::instance()->setLocked(false);
                });
        pHandler->setEdited(true);
        QVERIFY(bSeenEdit);
    }

    void busyRequestsAreRelayed()
    {
        // Each setBusy call is relayed as one cursor signal carrying the same value, including
        // false.
        QSignalSpy spy(pHandler, &ApplicationStateHandler::onMouseCoursorChange_signal);
        pHandler->setBusy(true);
        pHandler->setBusy(false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
    }

    void deletingTheOwnerLetsAFreshInstanceBeCreated()
    {
        pSpy.reset();
        delete pHandler;
        // Given an owner, the new instance becomes its child, and later calls to instance()
        // without an argument return that same object.
        auto* owner = new QObject;
        pHandler = ApplicationStateHandler::instance(owner);
        QCOMPARE(pHandler->parent(), owner);
        QCOMPARE(ApplicationStateHandler::instance(), pHandler);
        pHandler->setEdited(true);
        delete owner; // takes the handler with it
        // Once the owner has taken the handler with it, instance() builds a new parentless one
        // that starts in Clear, not in the Edit state set above.
        pHandler = ApplicationStateHandler::instance();
        QVERIFY(pHandler->parent() == nullptr);
        QVERIFY(pHandler->stateFlags().bClear);
        // Restores the spy so cleanup finds the same set-up that init made.
        pSpy.reset(new QSignalSpy(pHandler, &ApplicationStateHandler::onAppStateChange_signal));
    }
};

QTEST_GUILESS_MAIN(TestApplicationStateHandler)
#include "tst_applicationstatehandler.moc"
