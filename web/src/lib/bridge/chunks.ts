// Puts together text that a command streams through its channel in numbered chunks.

export interface TextChunk {
  index: number;
  text: string;
}

export interface TextChunkAssembler {
  handleChunk(chunk: TextChunk): void;
  waitForChunks(expectedCount: number): Promise<string[]>;
  reset(): void;
}

interface Waiter {
  expected: number;
  resolve: (texts: string[]) => void;
  reject: (error: Error) => void;
}

export function createTextChunkAssembler(): TextChunkAssembler {
  let chunks = new Map<number, string>();
  let received = 0;
  let failure: Error | undefined;
  let waiter: Waiter | undefined;

  function clearChunks(): void {
    chunks = new Map();
    received = 0;
  }

  function fail(message: string): void {
    failure = new Error(message);
    clearChunks();
    if (waiter) {
      const { reject } = waiter;
      waiter = undefined;
      reject(failure);
    }
  }

  function finish(texts: string[]): void {
    const { resolve } = waiter as Waiter;
    waiter = undefined;
    clearChunks();
    resolve(texts);
  }

  function checkWaiter(): void {
    if (!waiter) return;
    if (failure) {
      const { reject } = waiter;
      waiter = undefined;
      reject(failure);
      return;
    }
    const { expected } = waiter;
    if (expected === 0) {
      if (received > 0) fail('Received text chunks for an empty transformation result.');
      else finish([]);
      return;
    }
    let outOfRange = Infinity;
    for (const index of chunks.keys()) if (index >= expected && index < outOfRange) outOfRange = index;
    if (outOfRange !== Infinity) {
      fail(`Received out-of-range text chunk ${outOfRange + 1}; expected ${expected} chunks.`);
      return;
    }
    if (received < expected) return;
    for (let index = 0; index < expected; index += 1) {
      if (!chunks.has(index)) {
        fail(`Missing text chunk ${index + 1} of ${expected}.`);
        return;
      }
    }
    finish(Array.from({ length: expected }, (_, index) => chunks.get(index) as string));
  }

  return {
    handleChunk({ index, text }) {
      if (failure) return;
      if (typeof index !== 'number' || !Number.isInteger(index) || index < 0) {
        fail('Received an invalid text chunk index.');
        return;
      }
      if (chunks.has(index)) {
        fail(`Received duplicate text chunk ${index + 1}.`);
        return;
      }
      chunks.set(index, text);
      received += 1;
      checkWaiter();
    },

    waitForChunks(expectedCount) {
      if (typeof expectedCount !== 'number' || !Number.isInteger(expectedCount) || expectedCount < 0) {
        return Promise.reject(new Error('Received an invalid chunk count for the transformation result.'));
      }
      if (failure) return Promise.reject(failure);
      if (waiter) return Promise.reject(new Error('Text chunk assembly already has a pending waiter.'));
      return new Promise<string[]>((resolve, reject) => {
        waiter = { expected: expectedCount, resolve, reject };
        checkWaiter();
      });
    },

    reset() {
      clearChunks();
      failure = undefined;
      waiter = undefined;
    }
  };
}
