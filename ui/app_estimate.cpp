/*
 * Creates the runner that recounts the grids in the background and hands later requests on to it,
 * so start_estimates() must come before update_estimate().
 */
#include "ui/app.h"
#include "ui/elided_label.h"
#include "ui/estimate_runner.h"

namespace quillmere {

void App::start_estimates()
{
    estimate_runner = new EstimateRunner(estimate_label, [this] { return option_texts(); }, this, {},
                                         short_folders_label);
    connect(estimate_runner, &EstimateRunner::refreshed, this, &App::estimate_refreshed);
}

void App::update_estimate()
{
    estimate_runner->request();
}

}  // namespace quillmere
