#pragma once

#include "platform/Twips.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <initializer_list>

class QKeyEvent;
class QRadioButton;

// Controls placed as the windows were laid out: a name that tests find them by and a place and
// size in twips (left, top, width, height) within the parent's client area.
namespace platform {

// A button that Enter presses while it has the focus. It is never a window's default button,
// so Enter on any other control does not press it.
class CommandButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A scroll bar that marks its thumb while it has the keyboard focus, as the other controls
// mark themselves.
class FocusMarkedScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A list box that marks its first line while it has the keyboard focus and holds no entry;
// with entries, the entry in hand carries the mark.
class FocusMarkedListBox : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

template <typename Control> Control* PlaceControl(QWidget* parent, const char* name, QRect twips) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return control;
}

// Captions are drawn from the top left corner of their box. A caption takes no clicks: they go
// to the control beneath it, so an option that its box overlaps can still be clicked.
inline QLabel* PlaceLabel(QWidget* parent, const char* name, const char* caption, QRect twips) {
    auto* label = PlaceControl<QLabel>(parent, name, twips);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setText(caption);
    return label;
}

inline QPushButton* PlaceButton(QWidget* parent, const char* name, const char* caption,
                                QRect twips) {
    auto* button = PlaceControl<CommandButton>(parent, name, twips);
    button->setText(caption);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Makes `buttons` one option group for the keyboard: Up, Down, Left and Right move the focus
// to the previous or next option of the group, round from the last to the first, and set it.
void GroupOptionButtons(QWidget* parent, std::initializer_list<QRadioButton*> buttons);

// Puts the labels of `parent` above its other controls, so that a caption wider than the room
// its box leaves in the window's font is drawn whole rather than under its neighbour.
void KeepLabelsOnTop(QWidget* parent);

} // namespace platform
