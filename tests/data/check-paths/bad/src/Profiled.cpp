/*
 * Includes one header by plain name and one by absolute path.
 */
#include "ok.h"
#include "/tmp/stp.h"
int x;
