#pragma once

#include <QDialog>

class QLabel;

namespace mainwin {

// The About box: the product's picture with its version, and a link to the home page over the
// site's name. Only its close box closes it.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* owner);

    QWidget* Image1;
    QLabel* lblVersion;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Image1_Click();

    QPixmap picture_;
    bool closing_ = false;
};

} // namespace mainwin
