// The main screen's test parameter panel.
#pragma once

// Redraws every value of the panel.
void disp_params();
