// A second baseline of bench_startup: the least a login window of this kind
// does before it is on screen. Like the bare window, plus one line of Chinese
// text in a label and a line edit (the first text makes fontconfig and the CJK
// face load) and, when given a URL, shown only once one HTTP answer from it
// has come, as the client shows its window from the update check's answer.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.resize(1440, 792);
    auto* label = new QLabel(QStringLiteral("学生登录"), &window);
    label->move(620, 300);
    auto* edit = new QLineEdit(&window);
    edit->setPlaceholderText(QStringLiteral("请输入手机号"));
    edit->setGeometry(620, 340, 265, 30);

    const QStringList args = app.arguments();
    if (args.size() < 2) {
        window.show();
        return app.exec();
    }
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(args.at(1))));
    QObject::connect(reply, &QNetworkReply::finished, &window, [&window, reply] {
        reply->deleteLater();
        window.show();
    });
    return app.exec();
}
