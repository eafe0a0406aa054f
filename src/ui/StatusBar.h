#pragma once

#include <array>

#include <QLabel>
#include <QSizeGrip>
#include <QWidget>

namespace lightning {

// A bar of two lowered panels: panel 0 of a fixed width from the left edge,
// panel 1 from there to the right end, with a size grip in the right
// corner. Each panel is a label of its own, so that a screen reader reads
// the verdict as text. The simple text is held but never shown.
class StatusBar : public QWidget {
    Q_OBJECT

public:
    StatusBar(int firstPanelWidth, QWidget* parent);

    QLabel* panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    QSizeGrip* sizeGrip() const { return grip_; }

    // Each setter changes nothing when the value is the one already held.
    void setPanelText(int index, const QString& text);
    void setTextColour(const QColor& colour);
    QColor textColour() const;
    void setSimpleText(const QString& text);
    QString simpleText() const { return simpleText_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QLabel*, 2> panels_;
    QSizeGrip* grip_;
    int firstPanelWidth_;
    QString simpleText_;
};

} // namespace lightning
