/*
 * Supplies the entry point that creates and runs the application object.
 */
#include "app/arvelo_app.h"

wxIMPLEMENT_APP(Arvelo);
