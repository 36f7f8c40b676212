// The about box: product, version, the maker's notice, and links to the home
// page and the support address, opened through the desktop's URL handlers.
#pragma once

#include <QDialog>

#include <QLabel>

// A label that acts as a link: blue, bold, the hand cursor, and a click signal.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

private:
    QLabel* AddLink(const QString& text, const QString& objectName, const QUrl& target);
};
