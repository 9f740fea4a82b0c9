// The QSO entry form.
#pragma once

int enterq();
