// The Markdown preview's commands: render_markdown_preview and cancel_markdown_preview,
// read_markdown_preview_asset and open_markdown_link. The markdown engine decides; the link is
// confirmed through the dialog service and opened through the desktop's opener.
#include "app/catalogue.h"
#include "commands/document_services.h"
#include "commands/families.h"
#include "markdown/link.h"
#include "markdown/preview.h"
#include "markdown/preview_state.h"

namespace vornalith::commands {

namespace {

using markdown::MarkdownLinkTarget;

Outcome render_markdown_preview(CommandCall& call) {
    auto state = call.state<MarkdownPreviewState>("state");
    // The qualified name calls the outer namespace's function, not this handler of the same name.
    // The HTML is moved out as raw bytes.
    auto html = vornalith::render_markdown_preview(*state, call.window(), call.arg<std::string>("content"));
    return html ? Outcome::bytes(std::move(*html)) : Outcome::fail(html.error());
}

// No request id is involved: the window alone picks what is cancelled, and the answer is null
// either way.
Outcome cancel_markdown_preview(CommandCall& call) {
    call.state<MarkdownPreviewState>("state")->cancel(call.window());
    return Outcome::null();
}

Outcome read_markdown_preview_asset(CommandCall& call) {
    const CallDocuments services(call);
    auto state = call.state<MarkdownPreviewState>("state");
    // Id and generation are required here, while open_markdown_link takes them as optional and
    // leaves an absent pair to the link's resolution.
    const PreviewDocument document{call.window(), call.arg<std::string>("documentId"),
                                   call.arg<std::uint64_t>("documentGeneration")};
    auto bytes = vornalith::read_markdown_preview_asset(services.get(), *state, document,
                                                        call.arg<std::string>("resourcePath"));
    return bytes ? Outcome::bytes(std::move(*bytes)) : Outcome::fail(bytes.error());
}

// Runs in a fixed order: resolve the link, ask the user, check a file again, open it. Nothing is
// opened before the user agrees.
Outcome open_markdown_link(CommandCall& call) {
    const CallDocuments services(call);
    const auto href = call.arg<std::string>("href");
    const PreviewDocument document{call.window(), call.opt<std::string>("documentId"),
                                   call.opt<std::uint64_t>("documentGeneration")};
    auto target = resolve_markdown_link(services.get(), document, href);
    if (!target) return Outcome::fail(target.error());

    // The question shows target->text, the same string that is opened below, so the user confirms
    // the resolved destination and not the href as the page sent it.
    const ConfirmOptions question{"Open Markdown link", "Open this destination outside Vornalith?\n\n" + target->text,
                                  "Open", "Cancel", true};
    // Declining isn't an error: it answers null, just as a successful opening does.
    if (!call.app().dialogs().confirm(call.window(), question)) return Outcome::null();

    if (target->kind == MarkdownLinkTarget::Kind::Url) {
        if (auto error = call.app().open_url(target->text)) return Outcome::fail("Failed to open Markdown link: " + *error);
        return Outcome::null();
    }
    // The file may have changed while the dialog was open, so it is checked once more right before
    // opening; a returned text means the check failed. URLs have already left by the branch above.
    if (auto changed = markdown::revalidate_linked_file(target->text)) return Outcome::fail(*changed);
    if (auto error = call.app().open_path(target->text)) return Outcome::fail("Failed to open linked file: " + *error);
    return Outcome::null();
}

}  // namespace

void register_markdown_commands(CommandTable& table) {
    table.set(CommandId::render_markdown_preview, &render_markdown_preview);
    table.set(CommandId::cancel_markdown_preview, &cancel_markdown_preview);
    table.set(CommandId::read_markdown_preview_asset, &read_markdown_preview_asset);
    table.set(CommandId::open_markdown_link, &open_markdown_link);
}

}  // namespace vornalith::commands
