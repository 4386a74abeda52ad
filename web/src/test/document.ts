import { afterEach, beforeEach } from 'vitest';
import { DocumentController } from '$lib/document/documentController.svelte';

/** A new document controller for every test of the suite, stopped after it; call the answer to reach it. */
export function controllerPerTest(): () => DocumentController {
  let controller: DocumentController;
  beforeEach(() => {
    controller = new DocumentController();
  });
  afterEach(() => controller.stop());
  return () => controller;
}
