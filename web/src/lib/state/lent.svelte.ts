/**
 * What a mounted surface lends to parts of the page that cannot import it (the CSV table its copy and
 * undo, the open document its save). Reaching for a loan nobody has made is a fault of the page's
 * wiring: `get` reports it, and throws in development and tests, instead of quietly doing nothing.
 */
export class Lent<T> {
  #value: T | undefined = $state.raw();

  constructor(private readonly what: string) {}

  /** Lends `value` until the returned release runs; a later loan replaces it. */
  lend(value: T): () => void {
    this.#value = value;
    return () => {
      if (this.#value === value) this.#value = undefined;
    };
  }

  /** The loan, or undefined where having none is a state the caller expects (nothing mounted yet). */
  get current(): T | undefined {
    return this.#value;
  }

  /** The loan, which the caller's state says must be there. */
  get(): T | undefined {
    if (this.#value === undefined) {
      const message = `[Page] ${this.what} was used while nothing lent it.`;
      if (import.meta.env.DEV) throw new Error(message);
      console.error(message);
    }
    return this.#value;
  }
}
