#include "app/Player.h"

int main(int argc, char** argv) { return app::RunPlayer(argc, argv); }
