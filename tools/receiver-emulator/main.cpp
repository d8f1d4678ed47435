// Plays the USB radio receiver on a pseudo-terminal. Prints the terminal's path;
// start the application with QUENDAL_SIM_PORT set to it. See README.md.

#include "emulatorscenario.h"
#include "receiveremulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMetaEnum>
#include <QTextStream>

// Builds a receiver emulator from the command line, loads an optional scenario, and serves the
// pseudo-terminal in the Qt event loop until the receiver hangs up. Options are applied before
// open(); a StalledLine failure with argument 0 cannot act yet and is applied by open() itself.
// The scenario is not played at once: it is scheduled each time the emulator signals
// reportingStarted, with that signal's master time as its start, so scenario times count from the
// stations' first report. Exit code 2 means bad arguments, 1 a pseudo-terminal failure.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("receiver-emulator"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays the USB radio receiver and its stations on a pseudo-terminal."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("scenario"), QStringLiteral("Scenario file of gate passages (optional)."));
    const QCommandLineOption burst(QStringLiteral("burst"), QStringLiteral("No 19200 baud pacing: frames leave together."));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Do not print the frames."));
    const QCommandLineOption period(QStringLiteral("period"), QStringLiteral("Station report period in ms (200)."),
                                    QStringLiteral("ms"), QStringLiteral("200"));
    const QCommandLineOption clock(QStringLiteral("clock"), QStringLiteral("Master clock at start in ms."),
                                   QStringLiteral("ms"), QString::number(ReceiverEmulator::DefaultClockStart));
    const QCommandLineOption fail(QStringLiteral("fail"),
                                  QStringLiteral("A failure mode, e.g. SilentAfter:3, FailAnswerTo:2, BusyThenOk:1, SilentWhileReceiving:5000."),
                                  QStringLiteral("mode[:argument]"));
    parser.addOptions({ burst, quiet, period, clock, fail });
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);

    EmulatorScenario scenario;
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        QString error;
        // A load failure ends the program before any terminal exists, printing the parser's error
        // text.
        if (!scenario.load(positional.first(), &error)) {
            err << "receiver-emulator: " << error << Qt::endl;
            return 2;
        }
    }

    ReceiverEmulator emulator;
    emulator.setBurst(parser.isSet(burst));
    // toInt gives 0 for non-numeric text, and setReportPeriod raises anything below 1 to 1 ms.
    emulator.setReportPeriod(parser.value(period).toInt());
    emulator.setMasterClock(parser.value(clock).toUInt());
    if (parser.isSet(fail)) {
        // "SilentAfter:3" splits into the mode name and its argument; with no colon the argument
        // is 0.
        const QStringList parts = parser.value(fail).split(QLatin1Char(':'));
        const QMetaEnum modes = QMetaEnum::fromType<ReceiverEmulator::FailureMode>();
        bool ok = false;
        // The name is matched against the Q_ENUM keys of FailureMode, so it must be spelled
        // exactly as the enumerator.
        const int mode = modes.keyToValue(parts.first().toLatin1().constData(), &ok);
        if (!ok) {
            err << "receiver-emulator: unknown failure mode " << parts.first() << Qt::endl;
            return 2;
        }
        // Base 0 also accepts hex, so "FailAnswerTo:0x86" names a request code directly.
        const int argument = parts.size() > 1 ? parts.at(1).toInt(nullptr, 0) : 0;
        emulator.setFailureMode(ReceiverEmulator::FailureMode(mode), argument);
    }
    if (!parser.isSet(quiet)) {
        QObject::connect(&emulator, &ReceiverEmulator::logLine, [&out](const QString& line) {
            out << line << Qt::endl;
        });
    }
    // A later switch-off and new switch-on emits this again, and the whole scenario is scheduled
    // again from the new start.
    QObject::connect(&emulator, &ReceiverEmulator::reportingStarted, [&emulator, &scenario](quint32 nMasterTime) {
        scenario.play(&emulator, nMasterTime);
    });
    // hangUp() emits hungUp, which ends the event loop and so the program.
    QObject::connect(&emulator, &ReceiverEmulator::hungUp, &app, &QCoreApplication::quit);

    if (!emulator.open()) {
        err << "receiver-emulator: cannot create a pseudo-terminal" << Qt::endl;
        return 1;
    }
    // The bare path comes first on its own line, then a shell line ready to paste.
    out << emulator.portName() << Qt::endl;
    out << "export QUENDAL_SIM_PORT=" << emulator.portName() << Qt::endl;
    return app.exec();
}
