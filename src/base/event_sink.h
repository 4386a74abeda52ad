// What an engine needs to tell the page something: events to one window or to all, and whether a
// window is there to hear them. The application implements it; engines never see the application.
#pragma once

#include <string_view>

#include "base/json.h"

namespace vornalith {

class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void emit_to(std::string_view window, std::string_view event, const Json& payload) = 0;
    virtual void emit_all(std::string_view event, const Json& payload) = 0;
    virtual bool has_window(std::string_view label) = 0;
};

}  // namespace vornalith
