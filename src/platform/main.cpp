/*
 * Points the options at the embedded page and runs the application.
 */
#include "app/assets.h"
#include "platform/gtk_app.h"

int main(int argc, char** argv) {
    vornalith::platform::RunOptions options;
    options.page = &vornalith::embedded_page();
    return vornalith::platform::run(argc, argv, std::move(options));
}
