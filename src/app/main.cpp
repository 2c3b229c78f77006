#include "app/Player.h"
#include "platform/render/DriverOptions.h"

int main(int argc, char** argv) {
    platform::DriverOptions::PreferThreadedDriver();
    return app::RunPlayer(argc, argv);
}
