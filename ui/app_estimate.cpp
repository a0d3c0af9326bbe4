#include "ui/app.h"
#include "ui/estimate_runner.h"

namespace quillmere {

void App::start_estimates()
{
    estimate_runner = new EstimateRunner(estimate_label, [this] { return option_texts(); }, this);
    connect(estimate_runner, &EstimateRunner::refreshed, this, &App::estimate_refreshed);
}

void App::update_estimate()
{
    estimate_runner->request();
}

}  // namespace quillmere
