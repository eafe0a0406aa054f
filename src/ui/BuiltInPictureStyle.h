#pragma once

#include <optional>

#include <QPixmap>
#include <QProxyStyle>

namespace lightning {

// The desktop's style as it is, except for how two of its own pictures are
// read: the arrow of the menu bar's overflow button and, in Fusion, the
// frame of a group box, both PNG files in the toolkit's resources. Read by
// file name, an image makes the toolkit load every installed image plug-in
// (GIF, ICO, JPEG, ...) to ask each whether it reads PNG; at start that was
// all the window loaded only to draw itself. Here the frame is read by the
// toolkit's built-in PNG reader alone, and the arrow, shown only when the
// menus do not fit, is asked of the style when it is first drawn. What is
// drawn is the same, pixel for pixel.
class BuiltInPictureStyle : public QProxyStyle {
public:
    // Takes `base` over; nullptr is the desktop's style.
    explicit BuiltInPictureStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    // Fusion's group-box frame, read at its first use; null where it cannot
    // be read so, and the base style draws it.
    const QPixmap& groupBoxFrame() const;

    mutable std::optional<QPixmap> groupBoxFrame_;
};

} // namespace lightning
