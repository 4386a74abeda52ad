/** A chunked copy to the clipboard is running; a second one waits for it to finish. */
export const copyState = $state({ inProgress: false });
