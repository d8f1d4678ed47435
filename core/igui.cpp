#include "igui.h"

#include "logger.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QWidget>

iGui::iGui(QObject* parent)
    : QObject(parent)
    , pParentWidget(qobject_cast<QWidget*>(parent))
{
}

iGui::~iGui() = default;

void iGui::setStateFlags(AppState::TAppStateFlags sFlags)
{
    sAppStateFlags = sFlags;
}

int iGui::showQMessageBox(const QString& title, const QString& text, QMessageBox::StandardButtons buttons)
{
    nMessageBoxResult = ResultNone;
    emit onShowQMessageBox_signal(this, title, text, buttons);
    if (nMessageBoxResult == ResultNone) {
        // Nobody showed the box synchronously; waiting would block the GUI thread.
        SYSLOG('E', "iGui: question \"%s\" got no answer", qUtf8Printable(title));
        return ResultOther;
    }
    return nMessageBoxResult;
}

namespace {
// The standard-button role of a button inside a message box or button box;
// NoButton when the button belongs to neither (or is a custom button).
QMessageBox::StandardButton standardRole(QAbstractButton* button)
{
    for (QObject* p = button->parent(); p; p = p->parent()) {
        if (auto* box = qobject_cast<QMessageBox*>(p))
            return box->standardButton(button);
        if (auto* buttons = qobject_cast<QDialogButtonBox*>(p)) {
            const QDialogButtonBox::StandardButton sb = buttons->standardButton(button);
            if (sb != QDialogButtonBox::NoButton)
                return static_cast<QMessageBox::StandardButton>(sb);
        }
    }
    return QMessageBox::NoButton;
}
} // namespace

void iGui::on_qMessageBox_buttonClicked_slot(QAbstractButton* button)
{
    if (!button) {
        nMessageBoxResult = ResultOther;
        return;
    }
    // The role decides: a platform theme or a translation may label Yes/No
    // differently. The text is only a fallback for buttons without a role.
    switch (standardRole(button)) {
    case QMessageBox::Yes:
        nMessageBoxResult = ResultYes;
        return;
    case QMessageBox::No:
        nMessageBoxResult = ResultNo;
        return;
    case QMessageBox::NoButton:
        break;
    default:
        nMessageBoxResult = ResultOther;
        return;
    }
    const QString qsText = button->text();
    if (qsText == QLatin1String("&Yes"))
        nMessageBoxResult = ResultYes;
    else if (qsText == QLatin1String("&No"))
        nMessageBoxResult = ResultNo;
    else
        nMessageBoxResult = ResultOther;
}
