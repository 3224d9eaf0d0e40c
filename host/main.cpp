#include "shell/AppEntry.h"

int main(int argc, char **argv)
{
    return tuvek::runApp(argc, argv);
}
