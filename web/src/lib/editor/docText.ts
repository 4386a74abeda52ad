import { Text } from '@codemirror/state';

// The string last made of a document, kept until the current task ends: readers within one update
// share it, and no full copy of the text outlives them.
let made: { doc: Text; text: string } | undefined;

function remember(doc: Text, text: string): void {
  const entry = { doc, text };
  made = entry;
  setTimeout(() => {
    if (made === entry) made = undefined;
  });
}

/** The document's text as one string, made only when something reads it. */
export function stringOf(doc: Text): string {
  if (made?.doc === doc) return made.text;
  const text = doc.toString();
  remember(doc, text);
  return text;
}

/** A string as an editor document, split at line breaks the way the editor splits them. */
export function docOf(text: string): Text {
  const doc = Text.of(text.split(/\r\n?|\n/));
  remember(doc, text);
  return doc;
}
