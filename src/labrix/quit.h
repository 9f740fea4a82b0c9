// Quitting, with saving.
#pragma once

int quit();
