/*
 * Builds the about text in the static aboutText and shows it in a modal dialog. The text holds the
 * program version, the receiver firmware reported by a running training, the framework version,
 * the build moment and the disclaimer. execAbout rebuilds the label each time before running the
 * dialog, so the firmware shown is the one reported at that moment.
 */
#include "aboutdialog.h"
#include "ui_aboutdialog.h"

#include "dialogform.h"
#include "traininghandler.h"

#include <QtGlobal>

namespace {
const char* const kVersion = "1.4b";
const char* const kDisclaimer
    = "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
      "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO "
      "EVENT SHALL THE MAKER BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, "
      "TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN "
      "THE SOFTWARE.\n";
} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::AboutDialog)
{
    setUpDialogForm(this, *ui, tr("About"));
}

AboutDialog::~AboutDialog() = default;

QString AboutDialog::aboutText()
{
    QString text = QStringLiteral("Halvo Quendal \n");
    text += QStringLiteral("\n");
    text += QStringLiteral("Version: ") + QLatin1String(kVersion) + QStringLiteral("\n\n");
    const TrainingHandler* pTraining = TrainingHandler::existing();
    // Without a training, or with a firmware of 0, the line reads NA; otherwise the value is
    // printed in lowercase hex, so 418 shows as 1a2.
    const quint32 nFirmware = pTraining ? pTraining->firmwareVersion() : 0;
    if (nFirmware != 0)
        text += QString::asprintf("Firmware Version: %x\n", nFirmware);
    else
        text += QStringLiteral("Firmware Version: NA\n");
    text += QStringLiteral("\n");
    // The framework this program was built with, not a fixed release.
    text += QStringLiteral("Based on Qt " QT_VERSION_STR "\n");
    // __DATE__ and __TIME__ give the moment this file was compiled.
    text += QStringLiteral("Build on: ") + QLatin1String(__DATE__) + QStringLiteral(" ") + QLatin1String(__TIME__)
        + QStringLiteral("\n");
    text += QStringLiteral("\n");
    text += QLatin1String(kDisclaimer);
    text += QStringLiteral("\n");
    return text;
}

void AboutDialog::execAbout()
{
    ui->label_Text->setText(aboutText());
    // Blocks until the dialog is closed.
    exec();
}

void AboutDialog::on_pushButton_Close_clicked()
{
    close();
}
