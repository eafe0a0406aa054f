#pragma once

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace lightning {

struct HintTiming {
    int showDelayMs = 500;   // pointer at rest on a control until its hint shows
    int reshowDelayMs = 0;   // moving onto another control while a hint shows
    int hideDelayMs = 2500;  // a shown hint hides after this
};

// The hint pop-up of one window. Each registered control shows its own hint,
// or, with none, the window's; an unregistered widget counts as the nearest
// registered control that contains it. A key, a click, the pointer leaving
// the window or the window losing activation cancel the pop-up, and the
// next hint waits the full show delay again.
class HintController : public QObject {
    Q_OBJECT

public:
    HintController(QWidget* window, const QString& windowHint, HintTiming timing);

    // `hint` empty: the control shows the window's hint.
    void addControl(QWidget* control, const QString& hint = {});

    // The control that `widget` belongs to, and the text its hint shows.
    QWidget* controlOf(QWidget* widget) const;
    QString hintFor(QWidget* widget) const;

    QLabel* popup() const { return popup_; }
    const HintTiming& timing() const { return timing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pointerAt(const QPoint& windowPos, const QPoint& globalPos);
    void showHint();
    void cancel();

    QPointer<QWidget> window_;
    QString windowHint_;
    HintTiming timing_;
    QHash<const QWidget*, QString> hints_;
    QLabel* popup_;
    QTimer showTimer_;
    QTimer hideTimer_;
    QPointer<QWidget> control_;
    QPoint globalPos_;
};

} // namespace lightning
