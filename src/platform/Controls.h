#pragma once

#include "Twips.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

// Controls placed as the windows were laid out: a name that tests find them by and a place and
// size in twips (left, top, width, height) within the parent's client area.
namespace platform {

template <typename Control> Control* PlaceControl(QWidget* parent, const char* name, QRect twips) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return control;
}

inline QLabel* PlaceLabel(QWidget* parent, const char* name, const char* caption, QRect twips) {
    auto* label = PlaceControl<QLabel>(parent, name, twips);
    label->setText(caption);
    return label;
}

// A button that Enter presses only while it has the focus: none is a window's default.
inline QPushButton* PlaceButton(QWidget* parent, const char* name, const char* caption,
                                QRect twips) {
    auto* button = PlaceControl<QPushButton>(parent, name, twips);
    button->setText(caption);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace platform
