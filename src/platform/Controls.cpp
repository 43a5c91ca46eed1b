/*
 * Adds keyboard and focus behaviour to Qt's controls: buttons that Enter presses, scroll bars and
 * empty list boxes that draw a focus frame, arrow keys that move within option groups, and labels
 * raised above their neighbours. For an option group, a hidden object owned by the parent widget
 * filters the key presses of every button in the group.
 */
#include "Controls.h"

#include <QKeyEvent>
#include <QRadioButton>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <vector>

namespace platform {

namespace {

// Enter counts from the main keys or the keypad. The keypad flag is ignored, but any other
// modifier makes the key not plain, so Shift+Enter does not press the button.
bool IsPlainEnter(const QKeyEvent* event) {
    const bool enterKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return enterKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Moves the keyboard between the option buttons of one group.
class OptionGroupKeys : public QObject {
public:
    // Parented to the buttons' window, so it lives and dies with it. One filter watches every
    // button of the group.
    OptionGroupKeys(QWidget* parent, std::initializer_list<QRadioButton*> buttons)
        : QObject(parent), buttons_(buttons) {
        for (QRadioButton* button : buttons_) {
            button->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys pressed with Shift, Ctrl or another modifier reach the button untouched.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            // Returning true keeps the key from the button's own arrow handling.
            return MoveFrom(watched, -1, Qt::BacktabFocusReason);
        case Qt::Key_Down:
        case Qt::Key_Right:
            return MoveFrom(watched, +1, Qt::TabFocusReason);
        default:
            return false;
        }
    }

private:
    bool MoveFrom(QObject* watched, int step, Qt::FocusReason reason) {
        const auto count = static_cast<int>(buttons_.size());
        for (int i = 0; i < count; ++i) {
            if (buttons_[i] == watched) {
                // Adding count keeps the index non-negative before the wrap. With 3 buttons, Up on
                // the first gives (0 - 1 + 3) % 3 = 2, which is the last button.
                QRadioButton* next = buttons_[(i + step + count) % count];
                next->setFocus(reason);
                // The option that takes the focus is also set, so the checked option follows the
                // arrows.
                next->setChecked(true);
                return true;
            }
        }
        // An object that is not in the group leaves the key alone.
        return false;
    }

    std::vector<QRadioButton*> buttons_;
};

} // namespace

void CommandButton::keyPressEvent(QKeyEvent* event) {
    if (IsPlainEnter(event)) {
        click();
        return;
    }
    // Other keys, Space among them, keep the button's usual handling.
    QPushButton::keyPressEvent(event);
}

void FocusMarkedScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QStyleOptionSlider slider;
    initStyleOption(&slider);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // The style works out where the thumb stands for the bar's current value and range. The frame
    // is then drawn round the thumb, over the normal painting.
    focus.rect =
        style()->subControlRect(QStyle::CC_ScrollBar, &slider, QStyle::SC_ScrollBarSlider, this);
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

void FocusMarkedListBox::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    // When the list has entries, the current item draws its own focus frame.
    if (!hasFocus() || count() > 0) {
        return;
    }
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // The frame is one font line plus 2 pixels high and spans the visible width at the top of the
    // viewport, which is where the list paints.
    focus.rect = QRect(0, 0, viewport()->width(), fontMetrics().height() + 2);
    QStylePainter painter(viewport());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

void GroupOptionButtons(QWidget* parent, std::initializer_list<QRadioButton*> buttons) {
    // The filter is owned by `parent` through QObject, so no pointer to it needs to be kept.
    new OptionGroupKeys(parent, buttons);
}

void KeepLabelsOnTop(QWidget* parent) {
    // Only direct children are raised; labels inside nested containers stay where they are.
    for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // Each raised label goes to the top of the stacking order, so the labels stack among
        // themselves in the order findChildren returns them.
        label->raise();
    }
}

} // namespace platform
