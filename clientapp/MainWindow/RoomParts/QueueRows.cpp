/*
 * Builds the small widgets a queue row is made of and empties a list before it is refilled. Object
 * names are set on the labels so that they can be found or styled from outside.
 */
#include "MainWindow/RoomParts/QueueRows.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace queuerows {

void paintWhite(QWidget* widget)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, Qt::white);
    widget->setPalette(pal);
    // A plain child widget does not paint its palette's Window colour unless it fills its own
    // background.
    widget->setAutoFillBackground(true);
}

QLabel* terminalIcon(const QString& clientType, QWidget* parent)
{
    QString kind = QStringLiteral("client");
    // The comparison is case-sensitive, and an unknown word never reaches the resource path.
    if (clientType == QLatin1String("pc") || clientType == QLatin1String("android")
        || clientType == QLatin1String("ios"))
        kind = clientType;
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("terminal_") + kind);
    icon->setFixedSize(16, 16);
    icon->setPixmap(QPixmap(QStringLiteral(":/mianwindow_tutor/terminal_") + kind)
                        .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return icon;
}

QLabel* memberIcon(bool member, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("vipLabel"));
    icon->setPixmap(QPixmap(QStringLiteral(":/mianwindow_tutor/vip_logo")));
    icon->setVisible(member);
    return icon;
}

QLabel* nameLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("nameLabel"));
    // Keeps a nick name such as "<b>x</b>" from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(name);
    return label;
}

void clear(QVBoxLayout* box)
{
    while (QLayoutItem* item = box->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            // deleteLater waits for the event loop; without hiding, the old row would stay visible
            // over the new ones until then.
            row->hide();
            row->deleteLater();
        }
        // takeAt hands the item to the caller. Deleting it frees the layout entry only, not the
        // widget.
        delete item;
    }
}

} // namespace queuerows
