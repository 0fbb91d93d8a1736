#include "a11y/bridge/util.h"

#include <map>
#include <string_view>

#include "a11y/bridge/glib_ptr.h"

namespace a11y::bridge {

namespace {

struct Hook {
    guint signal = 0;
    gulong hook = 0;
};

// ATK's toolkit hooks are plain functions: what they answer lives here, for the one bridge
// there is at a time.
struct UtilState {
    bool installed = false;
    AtkObject* root = nullptr;
    std::string toolkit;
    std::string version;
    std::map<guint, Hook> hooks;
    guint next = 1;
};

UtilState& state() {
    static UtilState s;
    return s;
}

// Makes sure a type's signals exist: a class is made on first use, an interface's default
// vtable too.
void ensure_signals(GType type) {
    if (G_TYPE_IS_INTERFACE(type)) {
        g_type_default_interface_unref(g_type_default_interface_ref(type));
    } else if (G_TYPE_IS_CLASSED(type)) {
        g_type_class_unref(g_type_class_ref(type));
    }
}

guint add_global_event_listener(GSignalEmissionHook listener, const gchar* event_type) {
    if (listener == nullptr || event_type == nullptr) return 0;
    // "Toolkit:Type:signal", the signal perhaps with a detail after one more colon.
    gchar** parts = g_strsplit(event_type, ":", 4);
    const guint length = g_strv_length(parts);
    guint id = 0;
    if (length == 3 || length == 4) {
        const GType type = g_type_from_name(parts[1]);
        if (type != 0) {
            ensure_signals(type);
            const guint signal = g_signal_lookup(parts[2], type);
            const GQuark detail = length == 4 ? g_quark_from_string(parts[3]) : 0;
            if (signal != 0) {
                const gulong hook = g_signal_add_emission_hook(signal, detail, listener, g_strdup(event_type), g_free);
                UtilState& s = state();
                id = s.next++;
                s.hooks[id] = Hook{signal, hook};
            }
        }
    }
    g_strfreev(parts);
    return id;
}

void remove_global_event_listener(guint id) {
    UtilState& s = state();
    const auto found = s.hooks.find(id);
    if (found == s.hooks.end()) return;
    g_signal_remove_emission_hook(found->second.signal, found->second.hook);
    s.hooks.erase(found);
}

AtkObject* get_root() { return state().root; }
const gchar* get_toolkit_name() { return state().toolkit.c_str(); }
const gchar* get_toolkit_version() { return state().version.c_str(); }

}  // namespace

void install_util(AtkObject* root, const std::string& toolkit, const std::string& version) {
    UtilState& s = state();
    // The class stays referenced for the run: its hooks are what ATK calls.
    static AtkUtilClass* const util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->add_global_event_listener = add_global_event_listener;
    util->remove_global_event_listener = remove_global_event_listener;
    util->get_root = get_root;
    util->get_toolkit_name = get_toolkit_name;
    util->get_toolkit_version = get_toolkit_version;
    s.installed = true;
    s.root = root;
    s.toolkit = toolkit;
    s.version = version;
}

void uninstall_util() {
    UtilState& s = state();
    for (const auto& [id, hook] : s.hooks) g_signal_remove_emission_hook(hook.signal, hook.hook);
    s.hooks.clear();
    s.root = nullptr;
    s.installed = false;
}

bool util_installed() { return state().installed; }

int event_listeners() { return static_cast<int>(state().hooks.size()); }

}  // namespace a11y::bridge
