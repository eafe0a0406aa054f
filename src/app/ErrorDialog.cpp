#include "app/ErrorDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "calculator/ErrorDialogText.h"

namespace lightning {

void ShowErrorDialog(const std::string& message, const QString& caption, QWidget* parent)
{
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const QPointer<QWidget> owner = parent;

    QMessageBox box(QMessageBox::Critical, caption, QString::fromStdString(ErrorDialogText(message)),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorDialog"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();

    if (owner != nullptr) {
        owner->activateWindow();
        if (focus != nullptr && focus->window() == owner)
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

} // namespace lightning
