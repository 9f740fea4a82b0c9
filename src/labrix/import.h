// The import driver.
#pragma once

int imprd(int type);
