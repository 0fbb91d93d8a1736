#include "desktop/application_service.h"

#include <systemd/sd-bus.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "desktop/app_id.h"

namespace desktop {

namespace {

constexpr const char* kInterface = "org.freedesktop.Application";
constexpr const char* kNameFailure = "no launcher can reach Vesperly on the session bus";

constexpr std::array<std::pair<std::string_view, LaunchRequest>, 2> kActions{
    {{"new-timer", LaunchRequest::NewTimer}, {"start-focus", LaunchRequest::StartFocus}}};

}  // namespace

// The bus's callbacks, which reach into the service.
struct ApplicationCalls {
    static ApplicationService& service(void* data) { return *static_cast<ApplicationService*>(data); }

    // Activate(a{sv} platform_data) and Open(as uris, a{sv} platform_data): the window. Nothing
    // of the arguments is needed (the program opens no files); they are not read.
    static int activate(sd_bus_message* m, void* data, sd_bus_error*) {
        service(data).requests_.push_back(LaunchRequest::Activate);
        return sd_bus_reply_method_return(m, "");
    }
    // ActivateAction(s action_name, av parameter, a{sv} platform_data).
    static int activate_action(sd_bus_message* m, void* data, sd_bus_error* error) {
        const char* name = nullptr;
        const int r = sd_bus_message_read(m, "s", &name);
        if (r < 0) return r;
        for (const auto& [action, request] : kActions) {
            if (action == name) {
                service(data).requests_.push_back(request);
                return sd_bus_reply_method_return(m, "");
            }
        }
        return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "Vesperly has no action of that name");
    }
    // RequestName's answer: 1 the name is ours, 3 another program has it (another Vesperly, with
    // another settings.json: that one answers launchers).
    static int name_answered(sd_bus_message* reply, void* data, sd_bus_error*) {
        ApplicationService& self = service(data);
        std::uint32_t result = 0;
        if (sd_bus_message_is_method_error(reply, nullptr) > 0 || sd_bus_message_read(reply, "u", &result) < 0) {
            const sd_bus_error* e = sd_bus_message_get_error(reply);
            self.failures_.failed(kNameFailure, e != nullptr && e->message != nullptr ? e->message : "the bus refused");
            return 0;
        }
        self.owns_name_ = result == 1 || result == 4;
        self.failures_.succeeded(kNameFailure);
        return 0;
    }
};

namespace {

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Activate", "a{sv}", "", ApplicationCalls::activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Open", "asa{sv}", "", ApplicationCalls::activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ActivateAction", "sava{sv}", "", ApplicationCalls::activate_action, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

ApplicationService::ApplicationService(Bus& bus, diagnostics::FailureLog& failures) : bus_(bus), failures_(failures) {
    sd_bus* b = bus_.get();
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_object_vtable(b, &slot, kAppObjectPath, kInterface, kVtable, this) >= 0) object_ = Slot(slot);
    slot = nullptr;
    // Not queued behind another owner, and never taken from one.
    if (sd_bus_request_name_async(b, &slot, kAppId, 0, &ApplicationCalls::name_answered, this) >= 0) {
        name_request_ = Slot(slot);
    }
}

// The name goes with the connection.
ApplicationService::~ApplicationService() = default;

std::vector<LaunchRequest> ApplicationService::take_requests() { return std::exchange(requests_, {}); }

}  // namespace desktop
