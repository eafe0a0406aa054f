/*
 * Shows the error in a nested event loop that blocks the caller until the box closes.
 */
#include "app/ErrorDialog.h"

#include <QMessageBox>

#include "calculator/ErrorDialogText.h"
#include "ui/DialogFocus.h"

namespace lightning {

void ShowErrorDialog(const std::string& message, const QString& caption, QWidget* parent)
{
    // Declared before the box, so its destructor runs after the box is gone.
    const DialogFocus back(parent);
    QMessageBox box(QMessageBox::Critical, caption, QString::fromStdString(ErrorDialogText(message)),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorDialog"));
    // Markup in a message, such as "<b>", appears as typed.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace lightning
