/*
 * Builds the help windows as children of the window passed in. The keyboard map runs beside it
 * without blocking and, once closed, stays hidden until the next call finds it by object name. The
 * About box is built afresh and blocks until dismissed. Both return activation and focus through
 * DialogFocus, the first by an event filter, the second by scope.
 */
#include "ui/HelpDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "Version.h"
#include "report/ReportDocument.h"
#include "ui/DialogFocus.h"

namespace lightning {

namespace {

const QString KeyboardMapName = QStringLiteral("KeyboardShortcuts");

QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QDialog* ShowKeyboardShortcuts(QWidget* window)
{
    auto* dialog = window->findChild<QDialog*>(KeyboardMapName, Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) {
        dialog = new QDialog(window);
        dialog->setObjectName(KeyboardMapName);
        dialog->setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
        auto* layout = new QVBoxLayout(dialog);
        auto* text = new QTextBrowser(dialog);
        text->setObjectName(QStringLiteral("KeyboardMap"));
        text->setOpenLinks(false);
        QFile map(QStringLiteral(":/docs/keyboard.md"));
        if (map.open(QIODevice::ReadOnly))
            text->setMarkdown(QString::fromUtf8(map.readAll()));
        layout->addWidget(text);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
        layout->addWidget(buttons);
        dialog->resize(720, 560);
        // Set before show(): the focus to return to is noted at the dialog's Show event, so a
        // filter added later would miss the first one.
        DialogFocus::OnEveryClose(dialog, window);
    }
    // For a map already open show() changes nothing; the two calls after it bring it forward.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void ShowAbout(QWidget* window)
{
    // One arg() call fills both places, so a "%2" inside the version text would stay as it is.
    // Escaped, a '<' in either text shows as itself.
    const QString text =
        QStringLiteral("<h3>lightning-risk %1</h3>"
                       "<p>Estimates how often lightning strikes a building, and whether it needs a "
                       "lightning rod or dissipator.</p>"
                       "<p>%2</p>"
                       "<p>Licence: proprietary. All rights reserved; no licence to copy, change or pass on "
                       "this program has been granted yet.</p>"
                       "<p>The assessment file, the report and the keyboard are documented in "
                       "assessment-file.md, report.md and keyboard.md, installed in "
                       "/usr/share/doc/lightning-risk.</p>")
            .arg(Q(ProgramVersionText).toHtmlEscaped(), Q(PrecisionText()).toHtmlEscaped());
    // Declared before the box, so destroyed after it: the window is activated once the box is
    // gone.
    const DialogFocus back(window);
    QMessageBox about(QMessageBox::Information, QStringLiteral("About lightning-risk"), text, QMessageBox::Ok, window);
    about.setObjectName(QStringLiteral("About"));
    about.setTextFormat(Qt::RichText);
    about.exec();
}

} // namespace lightning
