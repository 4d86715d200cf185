#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Kestravel");
    window.resize(326, 244);
    window.show();
    return app.exec();
}
