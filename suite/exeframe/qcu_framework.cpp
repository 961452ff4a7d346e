/*
 * Keeps the one process-wide facade that create_facade makes and get_facade returns.
 */
#include "suite/exeframe/qcu_framework.h"

#include "suite/messages/msg.h"

#include <cstdio>

namespace {
std::unique_ptr<QCU_FACADE>& the_facade() {
    // Empty until create_facade; a second call destroys the earlier facade.
    static std::unique_ptr<QCU_FACADE> facade;
    return facade;
}
} // namespace

void QCU_FACADE::report_status(int percent) {
    std::printf("Info: %s progress: %d%%\n", m_app_name.c_str(), percent);
    if (!MSG_OUTPUT_BATCH::is_open()) {
        std::fflush(stdout);
    }
}

QCU_FRAMEWORK::~QCU_FRAMEWORK() = default;

bool QCU_FRAMEWORK::create_facade() {
    the_facade() = std::make_unique<QCU_FACADE>(get_app_name());
    return true;
}

QCU_FACADE* QCU_FRAMEWORK::get_facade() {
    return the_facade().get();
}
