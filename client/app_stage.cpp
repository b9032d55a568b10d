// The application's side of the model stage: the stage belongs to the
// renderer, which knows nothing of the application, so the application
// hands it what it draws with and reads from.
#include "Game/Render/model_stage.h"
#include "client/app.h"

namespace tln {

void ModelStage::start(App& app)
{
    start(app.device, &app.data);
}

} // namespace tln
