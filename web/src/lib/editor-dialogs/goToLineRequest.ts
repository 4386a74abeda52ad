/** The open document lends the way to open its go-to-line dialog, which needs the document's editor. */
export const goToLineRequest: { open?: () => boolean } = {};
