// Start-up: the application object, the main window (built from its form resource, FormCreate
// run before it is shown), then the message loop until the window closes. The window and its
// components go before the application object.

#include "components/base/application.h"
#include "player/main_window.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    TForm1 window;
    window.show();
    return application.Run();
}
