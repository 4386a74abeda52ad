/*
 * Carries out the preview's render, image and link requests on top of the markdown functions and
 * the shared MarkdownPreviewState. A render takes a cancel flag and a number from the state, runs
 * on the calling thread and hands the number back when done. Image and file-link requests first
 * pass one authorization helper, and the granted path it returns is what relative paths are
 * resolved against.
 */
#include "markdown/preview.h"

#include <exception>

#include "documents/registry/document_access.h"
#include "markdown/image.h"
#include "markdown/render.h"

namespace vornalith {

namespace {

// Reads both optionals unchecked, so document_id and generation must be set before the call.
Result<GrantSnapshot> authorize_read(const DocumentServices& services, const PreviewDocument& document) {
    return authorize_document_access(services.paths, services.storage, services.documents, document.window,
                                     *document.document_id, *document.generation, GrantOperation::Read);
}

}  // namespace

Result<std::string> render_markdown_preview(MarkdownPreviewState& state, std::string_view window, std::string content) {
    if (content.size() > markdown::kPreviewTextLimit) {
        state.cancel(window);
        return Failure{markdown::kPreviewTooLarge};
    }
    const auto render = state.begin(window);
    std::optional<Result<std::string>> html;
    std::string failure;
    try {
        html.emplace(markdown::render_markdown_html(content, *render.cancel));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // Reached after an exception too, because the catch above turns it into text; without this
    // call the window would stay registered as running.
    state.finish(window, render.number);
    if (!html) return Failure{"Failed to join markdown render task: " + failure};
    return std::move(*html);
}

Result<std::string> read_markdown_preview_asset(const DocumentServices& services, MarkdownPreviewState& state,
                                                const PreviewDocument& document, std::string_view resource_path) {
    auto grant = authorize_read(services, document);
    if (!grant) return grant.failure();
    return markdown::load_markdown_image(grant->path, resource_path, *state.image_budget(document.window));
}

Result<markdown::MarkdownLinkTarget> resolve_markdown_link(const DocumentServices& services,
                                                           const PreviewDocument& document, std::string_view href) {
    auto target = markdown::classify_markdown_link(href);
    // Failures and targets that need no file are returned as they are; only a relative link needs
    // the grant.
    if (!target || target->kind != markdown::MarkdownLinkTarget::Kind::Relative) return target;
    if (!document.document_id) return Failure{"Save the Markdown file before opening a relative link."};
    if (!document.generation) return Failure{"Markdown document authorization is missing."};
    auto grant = authorize_read(services, document);
    if (!grant) return grant.failure();
    auto path = markdown::resolve_relative_markdown_link(grant->path, href);
    if (!path) return path.failure();
    return markdown::MarkdownLinkTarget{markdown::MarkdownLinkTarget::Kind::File, std::move(*path)};
}

}  // namespace vornalith
